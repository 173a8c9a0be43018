// SPDX-License-Identifier: MIT
// Threads drawing separate pages: eight threads against one, through the drawing layer and
// with Cairo directly, interleaved in one run.  The counter "ratio" is the layer's scaling
// (pages per second with eight threads over one) divided by Cairo's; goal: at least 0.9.
//
//   build/bench/threads_bench [--benchmark_filter=...]
//
// Each thread has a page of its own, made before the clock starts, and draws on it round
// after round: BM_LabelScaling a mailing label on a postcard (a frame, the customer barcode
// from memory, five lines of text, two rules), BM_MixScaling the seven overlays of
// overlay_bench on an A4 page (the bitmap from memory).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "drawing_mix.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds for `threads` threads to run `rounds` rounds each; setUp makes a thread's page,
// draw draws one round on it, tearDown releases it (both outside the clock).
template <typename Page>
double timeThreads(int threads, int rounds, const std::function<Page *()> &setUp,
                   const std::function<void(Page *)> &draw,
                   const std::function<void(Page *)> &tearDown) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<Clock::time_point> ends(static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      Page *page = setUp();
      draw(page);  // warm up fonts and caches before the clock starts
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      for (int r = 0; r < rounds; ++r) draw(page);
      ends[static_cast<size_t>(t)] = Clock::now();
      tearDown(page);
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  const Clock::time_point start = Clock::now();
  go.store(true);
  for (std::thread &th : pool) th.join();
  Clock::time_point end = start;
  for (const Clock::time_point &e : ends) end = std::max(end, e);
  return std::chrono::duration<double>(end - start).count();
}

struct LayerPage {
  HDC dc;
};

// What each thread draws on its page, round after round.
struct Workload {
  int width, height;                // page size in pixels at 300 dpi
  void (*overlays)(HDC);            // through the drawing layer
  void (*direct)(cairo_t *);        // the same drawing with Cairo directly
};

constexpr int kMixKinds[] = {bench::kRect,      bench::kLine, bench::kCircle,      bench::kPie,
                             bench::kRoundRect, bench::kText, bench::kBitmapMemory};

const Workload kLabel = {bench::kLabelWidth, bench::kLabelHeight, bench::labelOverlays,
                         bench::labelCairo};
const Workload kMix = {bench::kPageWidth, bench::kPageHeight,
                       [](HDC dc) {
                         for (int k : kMixKinds) bench::overlayOne(dc, k);
                       },
                       [](cairo_t *cr) {
                         for (int k : kMixKinds) bench::cairoOne(cr, k);
                       }};

double timeLayer(const Workload &w, int threads, int rounds) {
  return timeThreads<LayerPage>(
      threads, rounds,
      [&] { return new LayerPage{CreatePageDC(w.width, w.height, bench::kDpi, bench::kDpi)}; },
      [&](LayerPage *p) { w.overlays(p->dc); },
      [](LayerPage *p) {
        DeleteDC(p->dc);
        delete p;
      });
}

double timeCairo(const Workload &w, int threads, int rounds) {
  return timeThreads<bench::CairoPage>(
      threads, rounds, [&] { return new bench::CairoPage(w.width, w.height); },
      [&](bench::CairoPage *p) { w.direct(p->cr); }, [](bench::CairoPage *p) { delete p; });
}

void scaling(benchmark::State &state, const Workload &w, int rounds) {
  const int threads = static_cast<int>(state.range(0));
  bench::labelBarcode();
  bench::bitmapBytes();
  double layer1 = 0, layerN = 0, cairo1 = 0, cairoN = 0;
  for (auto _ : state) {
    layer1 += timeLayer(w, 1, rounds);
    cairo1 += timeCairo(w, 1, rounds);
    layerN += timeLayer(w, threads, rounds);
    cairoN += timeCairo(w, threads, rounds);
  }
  // Pages per second with N threads over pages per second with one.
  const double layerScaling = threads * layer1 / layerN;
  const double cairoScaling = threads * cairo1 / cairoN;
  const double n = static_cast<double>(state.iterations());
  state.counters["layer_1_thread_ms"] = layer1 / n * 1e3;
  state.counters["layer_N_threads_ms"] = layerN / n * 1e3;
  state.counters["cairo_1_thread_ms"] = cairo1 / n * 1e3;
  state.counters["cairo_N_threads_ms"] = cairoN / n * 1e3;
  state.counters["layer_scaling"] = layerScaling;
  state.counters["cairo_scaling"] = cairoScaling;
  state.counters["ratio"] = layerScaling / cairoScaling;
}

// Short lines, where a call's fixed cost (handle lookups, object creation, the trace when it
// was always on) is all there is to time.
const Workload kShortLines = {400, 400,
                              [](HDC dc) {
                                for (int i = 0; i < 50; ++i)
                                  overlayline(dc, 10 + i, 10, 10 + i, 20, 0, 0, 255, 10);
                              },
                              [](cairo_t *cr) {
                                for (int i = 0; i < 50; ++i) {
                                  const int y = (10 + i) * bench::kDpi / 254;
                                  cairo_save(cr);
                                  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                                  cairo_move_to(cr, 11, y);
                                  cairo_line_to(cr, 23, y);
                                  cairo_set_source_rgb(cr, 0, 0, 1);
                                  cairo_set_line_width(cr, 1);
                                  cairo_stroke(cr);
                                  cairo_restore(cr);
                                }
                              }};

void BM_LabelScaling(benchmark::State &state) { scaling(state, kLabel, 300); }
void BM_ShortLineScaling(benchmark::State &state) { scaling(state, kShortLines, 2000); }
void BM_MixScaling(benchmark::State &state) { scaling(state, kMix, 100); }

BENCHMARK(BM_LabelScaling)->ArgName("threads")->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShortLineScaling)->ArgName("threads")->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MixScaling)->ArgName("threads")->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
