// SPDX-License-Identifier: MIT
// Overlay calls on a page device context against the same drawing made with Cairo directly,
// and the peak memory of an A4 page at 600 dots per inch with a thousand overlays saved as PNG.
//
//   build/bench/overlay_bench                      all benchmarks
//   build/bench/overlay_bench --page-memory-child  one page-memory run (prints bytes)
//
// BM_Overlay/K and BM_Cairo/K draw shape K (0 rect, 1 line, 2 circle, 3 pie, 4 rounded rect,
// 5 text, 6 bitmap file, 7 bitmap from memory, 8 the seven of 0 to 6 in turn) on an A4 page
// at 300 dots per inch; BM_MixRatio times both mixes side by side.  Before any benchmark
// runs, the program checks that the direct drawing of the bitmap puts the same pixels on
// the page as the layer does, so that the anchor draws what the overlay draws.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_mix.h"

namespace {

using namespace bench;

constexpr int kMix = kKinds;  // the seven kinds 0 to 6 in turn

void BM_Overlay(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  HDC hdc = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  if (!hdc) {
    state.SkipWithError("no page device context");
    return;
  }
  bitmapFile();
  long calls = 0;
  for (auto _ : state) {
    if (kind == kMix) {
      for (int k = 0; k < 7; ++k) overlayOne(hdc, k);
      calls += 7;
    } else {
      overlayOne(hdc, kind);
      ++calls;
    }
  }
  state.SetItemsProcessed(calls);
  state.SetLabel(kindName(kind));
  DeleteDC(hdc);
}

void BM_Cairo(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  CairoPage page;
  bitmapFile();
  long calls = 0;
  for (auto _ : state) {
    if (kind == kMix) {
      for (int k = 0; k < 7; ++k) cairoOne(page.cr, k);
      calls += 7;
    } else {
      cairoOne(page.cr, kind);
      ++calls;
    }
  }
  state.SetItemsProcessed(calls);
  state.SetLabel(kindName(kind));
}

BENCHMARK(BM_Overlay)->DenseRange(0, kMix);
BENCHMARK(BM_Cairo)->DenseRange(0, kMix);

// The mix both ways, interleaved in one run so that both see the same machine load; the
// counter "ratio" is the overlays' time over the direct drawing's (goal: at most 1.3).
void BM_MixRatio(benchmark::State &state) {
  HDC hdc = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  CairoPage page;
  bitmapFile();
  using Clock = std::chrono::steady_clock;
  double overlayTime = 0, cairoTime = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int k = 0; k < 7; ++k) overlayOne(hdc, k);
    Clock::time_point t1 = Clock::now();
    for (int k = 0; k < 7; ++k) cairoOne(page.cr, k);
    Clock::time_point t2 = Clock::now();
    overlayTime += std::chrono::duration<double>(t1 - t0).count();
    cairoTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["overlay_mix_us"] = overlayTime / n * 1e6;
  state.counters["cairo_mix_us"] = cairoTime / n * 1e6;
  state.counters["ratio"] = cairoTime > 0 ? overlayTime / cairoTime : 0;
  DeleteDC(hdc);
}

BENCHMARK(BM_MixRatio)->Unit(benchmark::kMicrosecond);

long maxRssBytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

constexpr int kBigWidth = 4961, kBigHeight = 7016, kBigDpi = 600;

// A4 at 600 dots per inch, a thousand overlays, saved as PNG.  Prints the growth of the peak
// resident size over the process as it was just before the page was made.
int pageMemoryChild() {
  // Warm up what every page shares (fonts, the bitmap file) on a small page first.
  HDC small = CreatePageDC(400, 400, kBigDpi, kBigDpi);
  for (int k = 0; k < 7; ++k) overlayOne(small, k, -100, -100);
  DeleteDC(small);

  const long baseline = maxRssBytes();
  HDC page = CreatePageDC(kBigWidth, kBigHeight, kBigDpi, kBigDpi);
  if (!page) return 1;
  for (int i = 0; i < 1000; ++i) {
    const int dy = (i / 7) % 14 * 200 - 100, dx = (i / 98) % 4 * 300;
    overlayOne(page, i % 7, dy, dx);
  }
  const std::string png = "/tmp/overlay_bench_page_" + std::to_string(getpid()) + ".png";
  const bool saved = SavePagePNG(page, png.c_str());
  DeleteDC(page);
  const long peak = maxRssBytes();
  std::remove(png.c_str());
  removeBitmapFile();
  std::printf("%ld\n", saved ? peak - baseline : -1L);
  return saved ? 0 : 1;
}

// Runs the page in a fresh process so that earlier benchmarks do not raise its peak.
void BM_PageMemory(benchmark::State &state) {
  long growth = -1;
  for (auto _ : state) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
      state.SkipWithError("cannot find the program");
      return;
    }
    self[n] = '\0';
    FILE *child = popen((std::string("'") + self + "' --page-memory-child").c_str(), "r");
    if (!child || std::fscanf(child, "%ld", &growth) != 1) growth = -1;
    if (child) pclose(child);
  }
  const double pixels = double(kBigWidth) * kBigHeight * 4;
  state.counters["peak_growth_MB"] = growth / 1048576.0;
  state.counters["pixel_buffer_MB"] = pixels / 1048576.0;
  state.counters["ratio"] = growth / pixels;
  if (growth < 0) state.SkipWithError("the page run failed");
}

BENCHMARK(BM_PageMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The bitmap drawn both ways on pages of the same size must give nearly the same pixels,
// or the anchor would time another picture (as it did once, with its colours inverted).
// The two scale by nearest neighbour with slightly different rounding, so a few columns at
// the edges of bars may differ; more than 1% of the box is a different picture.  Returns
// the fraction of the box's pixels that differ (1 when nothing was drawn).
double bitmapAnchorDifference(int kind) {
  HDC hdc = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  CairoPage page;
  overlayOne(hdc, kind);
  cairoOne(page.cr, kind);
  cairo_surface_flush(page.surface);
  int width = 0, height = 0, stride = 0;
  const uint32_t *layer = GetPagePixels(hdc, &width, &height, &stride);
  const unsigned char *direct = cairo_image_surface_get_data(page.surface);
  const int directStride = cairo_image_surface_get_stride(page.surface);
  long inked = 0, differences = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t *a = layer + static_cast<size_t>(y) * static_cast<size_t>(stride / 4);
    const uint32_t *b =
        reinterpret_cast<const uint32_t *>(direct + static_cast<size_t>(y) * directStride);
    for (int x = 0; x < width; ++x) {
      if ((a[x] & 0xFFFFFF) != 0xFFFFFF) ++inked;
      if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF)) ++differences;
    }
  }
  DeleteDC(hdc);
  const double box = double(dev(450)) * dev(215);
  return inked == 0 ? 1.0 : differences / box;
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--page-memory-child")) return pageMemoryChild();
  for (int kind : {kBitmapFile, kBitmapMemory}) {
    const double difference = bitmapAnchorDifference(kind);
    std::fprintf(stderr, "overlay_bench: %s drawn directly differs from the layer's in %.2f%% "
                         "of the box\n", kindName(kind), difference * 100);
    if (difference > 0.01) return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  removeBitmapFile();
  return 0;
}
