// SPDX-License-Identifier: MIT
// Overlay calls on a page device context against the same drawing made with Cairo directly,
// and the peak memory of an A4 page at 600 dots per inch with a thousand overlays saved as PNG.
//
//   build/render-bench/overlay_bench                      all benchmarks
//   build/render-bench/overlay_bench --page-memory-child  one page-memory run (prints bytes)
//
// BM_Overlay/K and BM_Cairo/K draw shape K (0 rect, 1 line, 2 circle, 3 pie, 4 rounded rect,
// 5 text, 6 bitmap file, 7 all seven in turn) on an A4 page at 300 dots per inch; BM_MixRatio
// times both mixes side by side.  Both draw the shapes aliased and the text antialiased, as
// the drawing layer does, and both read the bitmap file anew for every placement, as
// overlaybmp does.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quorvel.h"

namespace {

constexpr int kDpi = 300;
constexpr int kPageWidth = 2480, kPageHeight = 3508;  // A4 at 300 dots per inch
constexpr double kPi = 3.14159265358979323846;

const char kText[] = "お届け先 山田 太郎 様 TEL 043-123-4567";
const char *bitmapFile() {
  static std::string path;
  if (path.empty()) {
    path = "/tmp/overlay_bench_ean13_" + std::to_string(getpid()) + ".bmp";
    barcode01("490123456789", 1, 60, 5, path.c_str());
  }
  return path.c_str();
}

// Page units to device pixels, as the overlays convert them.
int dev(int tenths, int dpi = kDpi) { return tenths * dpi / 254; }
int penPixels(int hundredths, int dpi = kDpi) { return hundredths * dpi / 2540; }

// One overlay of kind K at an offset (in page units) on a page device context.
void overlayOne(HDC hdc, int kind, int dy = 0, int dx = 0) {
  switch (kind) {
    case 0: overlayrect(hdc, 100 + dy, 100 + dx, 500 + dy, 900 + dx, 255, 240, 200, 0, 0, 0, 30); break;
    case 1: overlayline(hdc, 600 + dy, 100 + dx, 600 + dy, 1800 + dx, 0, 0, 255, 50); break;
    case 2: overlaycircle(hdc, 700 + dy, 100 + dx, 1100 + dy, 500 + dx, 255, 0, 0, 30); break;
    case 3:
      overlaypie(hdc, 700 + dy, 600 + dx, 1100 + dy, 1000 + dx, 0, 200, 0, 0, 2700, 0, 0, 0, 20);
      break;
    case 4: overlayrrect(hdc, 1200 + dy, 100 + dx, 1500 + dy, 900 + dx, 100, 100, 0, 0, 0, 40); break;
    case 5:
      overlaytextu(hdc, 1600 + dy, 100 + dx, kText, 0, 0, 0, "MS Gothic", 140, 0, 0, 0, 0, 0, 0, 0, 0);
      break;
    case 6: overlaybmp(hdc, 1700 + dy, 100 + dx, 1915 + dy, 550 + dx, bitmapFile()); break;
  }
}

void colour(cairo_t *cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

void strokeWith(cairo_t *cr, int r, int g, int b, int width) {
  colour(cr, r, g, b);
  cairo_set_line_width(cr, width < 1 ? 1 : width);
  cairo_stroke(cr);
}

// The same shape drawn with Cairo directly, in device pixels.
void cairoOne(cairo_t *cr, int kind) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  switch (kind) {
    case 0: {
      const double l = dev(100), t = dev(100), r = dev(900), b = dev(500);
      cairo_rectangle(cr, l, t, r - l, b - t);
      colour(cr, 255, 240, 200);
      cairo_fill_preserve(cr);
      strokeWith(cr, 0, 0, 0, penPixels(30));
      break;
    }
    case 1:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, dev(100), dev(600));
      cairo_line_to(cr, dev(1800), dev(600));
      strokeWith(cr, 0, 0, 255, penPixels(50));
      break;
    case 2: {
      const double l = dev(100), t = dev(700), r = dev(500), b = dev(1100);
      cairo_save(cr);
      cairo_translate(cr, (l + r) / 2, (t + b) / 2);
      cairo_scale(cr, (r - l) / 2, (b - t) / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      strokeWith(cr, 255, 0, 0, penPixels(30));
      break;
    }
    case 3: {
      const double l = dev(600), t = dev(700), r = dev(1000), b = dev(1100);
      cairo_save(cr);
      cairo_translate(cr, (l + r) / 2, (t + b) / 2);
      cairo_scale(cr, (r - l) / 2, (b - t) / 2);
      cairo_move_to(cr, 0, 0);
      cairo_arc_negative(cr, 0, 0, 1, 0, -270 * kPi / 180);
      cairo_close_path(cr);
      cairo_restore(cr);
      colour(cr, 0, 200, 0);
      cairo_fill_preserve(cr);
      strokeWith(cr, 0, 0, 0, penPixels(20));
      break;
    }
    case 4: {
      const double l = dev(100), t = dev(1200), r = dev(900), b = dev(1500);
      const double rx = dev(100) / 2.0, ry = dev(100) / 2.0;
      cairo_new_sub_path(cr);
      for (int corner = 0; corner < 4; ++corner) {
        const double cx = corner == 0 || corner == 3 ? r - rx : l + rx;
        const double cy = corner < 2 ? b - ry : t + ry;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, corner * kPi / 2, (corner + 1) * kPi / 2);
        cairo_restore(cr);
      }
      cairo_close_path(cr);
      strokeWith(cr, 0, 0, 0, penPixels(40));
      break;
    }
    case 5:
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 140 * kDpi / 720.0);
      colour(cr, 0, 0, 0);
      cairo_move_to(cr, dev(100), dev(1600) + 140 * kDpi / 720.0 * 0.88);
      cairo_show_text(cr, kText);
      break;
    case 6: {
      // Read the file, turn its one-bit rows into pixels and scale them into the box.
      FILE *f = std::fopen(bitmapFile(), "rb");
      if (!f) break;
      std::vector<unsigned char> file(4096);
      file.resize(std::fread(file.data(), 1, file.size(), f));
      std::fclose(f);
      int32_t width, height;
      uint32_t offset;
      std::memcpy(&offset, &file[10], 4);
      std::memcpy(&width, &file[18], 4);
      std::memcpy(&height, &file[22], 4);
      const int stride = ((width + 31) / 32) * 4;
      cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      unsigned char *data = cairo_image_surface_get_data(image);
      const int outStride = cairo_image_surface_get_stride(image);
      const uint32_t palette[2] = {0x000000u, 0xFFFFFFu};
      for (int y = 0; y < height; ++y) {
        const unsigned char *row = &file[offset] + (height - 1 - y) * stride;
        uint32_t *dst = reinterpret_cast<uint32_t *>(data + y * outStride);
        for (int x = 0; x < width; ++x) dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
      }
      cairo_surface_mark_dirty(image);
      const double l = dev(100), t = dev(1700), w = dev(450), h = dev(215);
      cairo_pattern_t *pattern = cairo_pattern_create_for_surface(image);
      cairo_matrix_t m;
      cairo_matrix_init(&m, width / w, 0, 0, height / h, -l * width / w, -t * height / h);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      cairo_set_source(cr, pattern);
      cairo_rectangle(cr, l, t, w, h);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(image);
      break;
    }
  }
  cairo_restore(cr);
}

const char *kindName(int kind) {
  static const char *names[] = {"rect", "line", "circle", "pie", "rrect", "text", "bmp", "mix"};
  return names[kind];
}

void BM_Overlay(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  HDC hdc = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  if (!hdc) {
    state.SkipWithError("no page device context");
    return;
  }
  bitmapFile();
  ClearCallTrace();
  long calls = 0;
  for (auto _ : state) {
    if (kind == 7) {
      for (int k = 0; k < 7; ++k) overlayOne(hdc, k);
      calls += 7;
    } else {
      overlayOne(hdc, kind);
      ++calls;
    }
    // The layer keeps a trace of every call; emptying it keeps the run's memory flat.
    ClearCallTrace();
  }
  state.SetItemsProcessed(calls);
  state.SetLabel(kindName(kind));
  DeleteDC(hdc);
}

void BM_Cairo(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  bitmapFile();
  long calls = 0;
  for (auto _ : state) {
    if (kind == 7) {
      for (int k = 0; k < 7; ++k) cairoOne(cr, k);
      calls += 7;
    } else {
      cairoOne(cr, kind);
      ++calls;
    }
  }
  state.SetItemsProcessed(calls);
  state.SetLabel(kindName(kind));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_Overlay)->DenseRange(0, 7);
BENCHMARK(BM_Cairo)->DenseRange(0, 7);

// The mix both ways, interleaved in one run so that both see the same machine load; the
// counter "ratio" is the overlays' time over the direct drawing's (goal: at most 1.3).
void BM_MixRatio(benchmark::State &state) {
  HDC hdc = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  bitmapFile();
  using Clock = std::chrono::steady_clock;
  double overlayTime = 0, cairoTime = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    for (int k = 0; k < 7; ++k) overlayOne(hdc, k);
    ClearCallTrace();
    Clock::time_point t1 = Clock::now();
    for (int k = 0; k < 7; ++k) cairoOne(cr, k);
    Clock::time_point t2 = Clock::now();
    overlayTime += std::chrono::duration<double>(t1 - t0).count();
    cairoTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["overlay_mix_us"] = overlayTime / n * 1e6;
  state.counters["cairo_mix_us"] = cairoTime / n * 1e6;
  state.counters["ratio"] = cairoTime > 0 ? overlayTime / cairoTime : 0;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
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
  ClearCallTrace();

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
  ClearCallTrace();
  const long peak = maxRssBytes();
  std::remove(png.c_str());
  std::remove(bitmapFile());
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

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--page-memory-child")) return pageMemoryChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(bitmapFile());
  return 0;
}
