// SPDX-License-Identifier: MIT
// Overlay calls on a page device context against the same drawing made with Cairo directly,
// and the peak memory of an A4 page at 600 dots per inch with a thousand overlays saved as PNG.
//
//   build/bench/overlay_bench                      all benchmarks
//   build/bench/overlay_bench --page-memory-child  one page-memory run (prints bytes)
//   build/bench/overlay_bench --long-run-child     one long run (prints resident bytes)
//
// BM_Overlay/K and BM_Cairo/K draw shape K (0 rect, 1 line, 2 circle, 3 pie, 4 rounded rect,
// 5 text, 6 bitmap file, 7 bitmap from memory, 8 the seven of 0 to 6 in turn) on an A4 page
// at 300 dots per inch; BM_MixRatio times both mixes side by side.  Before any benchmark
// runs, the program checks that the direct drawing of the bitmap puts the same pixels on
// the page as the layer does, so that the anchor draws what the overlay draws.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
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
#include "quorvel_platform_test.h"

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

// Runs this program again with `option` and reads the numbers it prints.
bool runChild(const char *option, long *values, int count) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  FILE *child = popen((std::string("'") + self + "' " + option).c_str(), "r");
  if (!child) return false;
  int read = 0;
  while (read < count && std::fscanf(child, "%ld", &values[read]) == 1) ++read;
  return pclose(child) == 0 && read == count;
}

// Runs the page in a fresh process so that earlier benchmarks do not raise its peak.
void BM_PageMemory(benchmark::State &state) {
  long growth = -1;
  for (auto _ : state)
    if (!runChild("--page-memory-child", &growth, 1)) growth = -1;
  const double pixels = double(kBigWidth) * kBigHeight * 4;
  state.counters["peak_growth_MB"] = growth / 1048576.0;
  state.counters["pixel_buffer_MB"] = pixels / 1048576.0;
  state.counters["ratio"] = growth / pixels;
  if (growth < 0) state.SkipWithError("the page run failed");
}

BENCHMARK(BM_PageMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// A service that keeps drawing and printing: the resident size after a warm-up, after ten
// thousand overlay calls on a page and after a thousand print jobs to a test printer (the
// PDF dropped at EndDoc), each job a postcard with the seven overlays.  Prints the three.
int longRunChild() {
  const std::string profile = "/tmp/overlay_bench_profile_" + std::to_string(getpid()) + ".ini";
  SetCupsEnabled(FALSE);
  SetProfilePath(profile.c_str());
  QPL_TEST_PRINTER printer{};
  AddTestPrinter("Bench", &printer);
  auto job = [](int i) {
    HDC dc = createdc01("Bench", DMPAPER_JAPANESE_POSTCARD, 1, 1, 0);
    if (!dc) return false;
    const bool ok = startdoc01(dc, "long run") > 0 && StartPage(dc) > 0;
    if (ok) {
      for (int k = 0; k < kKinds; ++k) overlayOne(dc, k, (i % 10) * 10 - 100, -100);
      EndPage(dc);
      EndDoc(dc);
    }
    DeleteDC(dc);
    return ok;
  };
  HDC page = CreatePageDC(kPageWidth, kPageHeight, kDpi, kDpi);
  bool ok = page != nullptr;
  for (int i = 0; ok && i < 100; ++i) overlayOne(page, i % kKinds);
  for (int i = 0; ok && i < 20; ++i) ok = job(i);
  const long before = residentBytes();
  for (int i = 0; ok && i < 10000; ++i) overlayOne(page, i % kKinds, (i % 50) * 10);
  const long afterOverlays = residentBytes();
  for (int i = 0; ok && i < 1000; ++i) ok = job(i);
  const long afterJobs = residentBytes();
  DeleteDC(page);
  std::remove(profile.c_str());
  removeBitmapFile();
  std::printf("%ld %ld %ld\n", before, afterOverlays, afterJobs);
  return ok ? 0 : 1;
}

void BM_LongRunMemory(benchmark::State &state) {
  long rss[3] = {-1, -1, -1};
  for (auto _ : state)
    if (!runChild("--long-run-child", rss, 3)) rss[0] = -1;
  if (rss[0] <= 0) {
    state.SkipWithError("the long run failed");
    return;
  }
  state.counters["rss_before_MB"] = rss[0] / 1048576.0;
  state.counters["rss_after_overlays_MB"] = rss[1] / 1048576.0;
  state.counters["rss_after_jobs_MB"] = rss[2] / 1048576.0;
  state.counters["ratio"] = double(rss[2]) / double(rss[0]);
}

BENCHMARK(BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A barcode placed on a label: written to a file by yubar01 and read back by overlaybmp, as
// callers had to, against built in memory by yubar02 and drawn from there by overlaybmp02;
// interleaved, the counter "ratio" is memory's time over the file's.  The file goes to
// QUORVEL_BENCH_DIR (default /tmp, a folder on disk here).
void BM_PlacedBarcode(benchmark::State &state) {
  const char *dir = std::getenv("QUORVEL_BENCH_DIR");
  const std::string file =
      std::string(dir && *dir ? dir : "/tmp") + "/overlay_bench_label_" + std::to_string(getpid()) + ".bmp";
  HDC page = CreatePageDC(kLabelWidth, kLabelHeight, kDpi, kDpi);
  using Clock = std::chrono::steady_clock;
  double fileTime = 0, memoryTime = 0;
  unsigned char picture[1070];
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    yubar01("2630023-3-1-1", file.c_str());
    overlaybmp(page, 150, 100, 190, 600, file.c_str());
    const Clock::time_point t1 = Clock::now();
    yubar02("2630023-3-1-1", picture, sizeof picture);
    overlaybmp02(page, 150, 100, 190, 600, picture, sizeof picture);
    const Clock::time_point t2 = Clock::now();
    fileTime += std::chrono::duration<double>(t1 - t0).count();
    memoryTime += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_us"] = fileTime / n * 1e6;
  state.counters["memory_us"] = memoryTime / n * 1e6;
  state.counters["ratio"] = memoryTime / fileTime;
  DeleteDC(page);
  std::remove(file.c_str());
}

BENCHMARK(BM_PlacedBarcode)->Unit(benchmark::kMicrosecond);

long fileSize(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// A hundred postcards, each with the same customer barcode and EAN-13 symbol, printed to a
// test printer's PDF, against the same pages made with Cairo's PDF surface directly, each
// placement a picture of its own (as the layer made them before it named pictures by their
// content).  The counter "ratio" is the layer's PDF size over the direct one's.
void BM_PdfPictures(benchmark::State &state) {
  const std::string stem = "/tmp/overlay_bench_pictures_" + std::to_string(getpid());
  const std::string layerPdf = stem + "-layer.pdf", directPdf = stem + "-direct.pdf";
  const std::string profile = stem + ".ini";
  SetCupsEnabled(FALSE);
  SetProfilePath(profile.c_str());
  QPL_TEST_PRINTER printer{};
  printer.outputFile = layerPdf.c_str();
  AddTestPrinter("BenchPdf", &printer);
  unsigned char ean13[6206];
  const int ean13Size = barcode02("490123456789", 1, 60, 5, nullptr, 0);
  barcode02("490123456789", 1, 60, 5, ean13, sizeof ean13);
  const std::vector<unsigned char> &customer = labelBarcode();
  constexpr int kPages = 100;
  for (auto _ : state) {
    HDC dc = createdc01("BenchPdf", DMPAPER_JAPANESE_POSTCARD, 1, 1, 0);
    startdoc01(dc, "pictures");
    for (int p = 0; p < kPages; ++p) {
      StartPage(dc);
      overlaybmp02(dc, 150, 100, 190, 600, customer.data(), static_cast<int>(customer.size()));
      overlaybmp02(dc, 300, 100, 500, 600, ean13, ean13Size);
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);

    // 100 x 148 mm in points; the pictures at the same places, converted from 300 dpi.
    cairo_surface_t *pdf = cairo_pdf_surface_create(directPdf.c_str(), 283.46, 419.53);
    cairo_t *cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
    for (int p = 0; p < kPages; ++p) {
      cairoBitmap(cr, customer.data(), dev(100), dev(150), dev(500), dev(40));
      cairoBitmap(cr, ean13, dev(100), dev(300), dev(500), dev(200));
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
  }
  const long layerBytes = fileSize(layerPdf), directBytes = fileSize(directPdf);
  state.counters["layer_KiB"] = layerBytes / 1024.0;
  state.counters["direct_KiB"] = directBytes / 1024.0;
  state.counters["ratio"] = double(layerBytes) / double(directBytes);
  RemoveTestPrinter("BenchPdf");
  SetProfilePath(nullptr);
  for (const std::string &f : {layerPdf, directPdf, profile}) std::remove(f.c_str());
}

BENCHMARK(BM_PdfPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--long-run-child")) return longRunChild();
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
