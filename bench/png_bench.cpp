// SPDX-License-Identifier: MIT
// PNG output of whole pages at 600 dpi: Cairo's own PNG writer (what SavePagePNG used) against
// the layer's libpng writer at each of its levels, on three kinds of page, interleaved in one
// run.  Counters: both times and sizes and their ratios (the layer's over Cairo's), and
// render_ratio, the same for drawing the page and writing it, as quorvel render does; goals
// for the default level: render_ratio at most 0.4 on the A4 pages, size at most 1.2.
//
//   build/bench/png_bench                 the three levels
//   build/bench/png_bench --sweep         every filter, zlib level and strategy tried
//
// Both write into memory, so the disk stays out of the comparison.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_mix.h"
#include "png_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDpi = 600;

struct PageKind {
  const char *name;
  int widthTenths, heightTenths;
  void (*draw)(HDC);
};

// The label of drawing_mix with a coloured band, as a parcel label has.
void drawLabel(HDC dc) {
  overlayrect(dc, 60, 60, 195, 1420, 25, 60, 120, 25, 60, 120, 0);
  overlaytextu(dc, 78, 210, "QUORVEL LOGISTICS", 255, 255, 255, "DejaVu Sans", 150, 0, 0, 1, 0,
               0, 0, 0, 0);
  bench::labelOverlays(dc);
}

// Sixty lines of Japanese and Latin text on A4.
void drawTextPage(HDC dc) {
  for (int line = 0; line < 60; ++line) {
    const char *text = line % 3 == 0 ? "お客様各位　平素は格別のお引き立てを賜り、厚く御礼申し上げます。"
                       : line % 3 == 1 ? "Order 2024-0815-0042: 3 items, shipped by parcel service."
                                       : "ご不明な点がございましたら、お気軽にお問い合わせください。";
    overlaytextu(dc, 150 + 45 * line, 150, text, 0, 0, 0, "MS Gothic", 105, 0, 0, 0, 0, 0, 0, 0, 0);
  }
}

// Three columns of eight labels' barcodes on A4: the customer barcode and an EAN-13 symbol.
void drawBarcodeSheet(HDC dc) {
  unsigned char customer[1070], ean13[6206];
  const int size = barcode02("490123456789", 2, 60, 5, ean13, sizeof ean13) >= 0
                       ? barcode02("490123456789", 2, 60, 5, nullptr, 0)
                       : 0;
  yubar02("2630023-3-1-1", customer, sizeof customer);
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 3; ++column) {
      const int top = 100 + 360 * row, left = 80 + 680 * column;
      overlayrrect(dc, top, left, top + 330, left + 640, 40, 40, 0, 0, 0, 20);
      overlaybmp02(dc, top + 30, left + 40, top + 70, left + 600, customer, sizeof customer);
      overlaybmp02(dc, top + 110, left + 120, top + 300, left + 520, ean13, size);
    }
}

const PageKind kPages[] = {{"label", 1480, 1000, drawLabel},
                           {"a4-text", 2100, 2970, drawTextPage},
                           {"barcode-sheet", 2100, 2970, drawBarcodeSheet}};

struct DrawnPage {
  HDC dc = nullptr;
  const unsigned char *pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  double drawSeconds = 0;  // making the page and drawing on it, as render does
};

const DrawnPage &drawnPage(int kind) {
  static DrawnPage pages[3];
  DrawnPage &p = pages[kind];
  if (!p.dc) {
    const PageKind &k = kPages[kind];
    const Clock::time_point start = Clock::now();
    p.dc = CreatePageDC(k.widthTenths * kDpi / 254, k.heightTenths * kDpi / 254, kDpi, kDpi);
    k.draw(p.dc);
    p.drawSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    p.pixels = reinterpret_cast<const unsigned char *>(GetPagePixels(p.dc, &p.width, &p.height, &p.stride));
  }
  return p;
}

cairo_status_t appendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Cairo's writer on a surface over the page's pixels; returns the bytes written.
size_t cairoPng(const DrawnPage &p) {
  cairo_surface_t *surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char *>(p.pixels), CAIRO_FORMAT_RGB24, p.width, p.height, p.stride);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes.size();
}

size_t layerPng(const DrawnPage &p, const qpl::PngSettings &settings) {
  char *buffer = nullptr;
  size_t size = 0;
  std::FILE *memory = open_memstream(&buffer, &size);
  const bool ok = qpl::writePngRgb24(memory, p.pixels, p.width, p.height, p.stride, settings);
  std::fclose(memory);
  std::free(buffer);
  return ok ? size : 0;
}

void compare(benchmark::State &state, int kind, const qpl::PngSettings &settings) {
  const DrawnPage &page = drawnPage(kind);
  double cairoTime = 0, layerTime = 0;
  size_t cairoBytes = 0, layerBytes = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    cairoBytes = cairoPng(page);
    const Clock::time_point t1 = Clock::now();
    layerBytes = layerPng(page, settings);
    const Clock::time_point t2 = Clock::now();
    cairoTime += std::chrono::duration<double>(t1 - t0).count();
    layerTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cairo_ms"] = cairoTime / n * 1e3;
  state.counters["layer_ms"] = layerTime / n * 1e3;
  state.counters["cairo_KiB"] = cairoBytes / 1024.0;
  state.counters["layer_KiB"] = layerBytes / 1024.0;
  state.counters["time_ratio"] = layerTime / cairoTime;
  state.counters["size_ratio"] = double(layerBytes) / double(cairoBytes);
  // The whole page as render makes it: drawing, then writing the PNG.
  state.counters["render_ratio"] = (page.drawSeconds + layerTime / n) / (page.drawSeconds + cairoTime / n);
  if (!layerBytes) state.SkipWithError("the layer's writer failed");
}

const char *filterName(int filters) {
  switch (filters) {
    case PNG_FILTER_NONE: return "none";
    case PNG_FILTER_SUB: return "sub";
    case PNG_FILTER_UP: return "up";
    case PNG_FILTER_PAETH: return "paeth";
    case PNG_ALL_FILTERS: return "adaptive";
  }
  return "some";
}

const char *strategyName(int strategy) {
  switch (strategy) {
    case Z_DEFAULT_STRATEGY: return "default";
    case Z_FILTERED: return "filtered";
    case Z_RLE: return "rle";
  }
  return "other";
}

void registerComparisons(bool sweep) {
  for (int kind = 0; kind < 3; ++kind) {
    if (!sweep) {
      const struct {
        const char *name;
        qpl::PngLevel level;
      } levels[] = {{"default", qpl::PngLevel::standard},
                    {"fast", qpl::PngLevel::fast},
                    {"small", qpl::PngLevel::small}};
      for (const auto &l : levels) {
        const qpl::PngSettings settings = qpl::pngSettingsFor(l.level);
        benchmark::RegisterBenchmark(
            (std::string("BM_Png/") + kPages[kind].name + "/" + l.name).c_str(),
            [kind, settings](benchmark::State &s) { compare(s, kind, settings); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
      }
      continue;
    }
    for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS})
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE})
        for (int level : {1, 2, 3, 4, 6, 9})
          for (bool palette : {false, true}) {
          const qpl::PngSettings settings{filters, level, strategy, palette};
          benchmark::RegisterBenchmark((std::string("BM_PngSweep/") + kPages[kind].name + "/" +
                                        filterName(filters) + "/" + strategyName(strategy) +
                                        "/" + std::to_string(level) +
                                        (palette ? "/palette" : "/rgb"))
                                           .c_str(),
                                       [kind, settings](benchmark::State &s) { compare(s, kind, settings); })
              ->Iterations(1)
              ->Unit(benchmark::kMillisecond);
          }
  }
}

}  // namespace

int main(int argc, char **argv) {
  bool sweep = false;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--sweep")) {
      sweep = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  registerComparisons(sweep);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
