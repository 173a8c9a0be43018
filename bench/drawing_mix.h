// SPDX-License-Identifier: MIT
// The drawings that the overlay benchmarks time: seven overlay calls on a page device
// context, and the same shapes drawn with Cairo directly, in device pixels, as anchors.
// Both draw the shapes aliased and the text antialiased, as the drawing layer does; the
// bitmap is a 136 x 65 EAN-13 picture scaled by nearest neighbour into 531 x 254 pixels,
// read from a file for each placement (kind 6) or taken from memory (kind 7).
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_format.h"
#include "quorvel.h"
#include "quorvel_platform.h"

namespace bench {

constexpr int kDpi = 300;
constexpr int kPageWidth = 2480, kPageHeight = 3508;  // A4 at 300 dots per inch
constexpr double kPi = 3.14159265358979323846;

enum Kind { kRect, kLine, kCircle, kPie, kRoundRect, kText, kBitmapFile, kBitmapMemory, kKinds };

inline const char *kindName(int kind) {
  static const char *names[] = {"rect", "line", "circle", "pie", "rrect", "text", "bmp-file",
                                "bmp-memory", "mix"};
  return names[kind];
}

const char kLabelText[] = "お届け先 山田 太郎 様 TEL 043-123-4567";

// The EAN-13 picture, in memory and in a file of this process's own.
inline const std::vector<unsigned char> &bitmapBytes() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(static_cast<size_t>(barcode02("490123456789", 1, 60, 5, nullptr, 0)));
    barcode02("490123456789", 1, 60, 5, b.data(), static_cast<int>(b.size()));
    return b;
  }();
  return bytes;
}

inline const char *bitmapFile() {
  static std::string path;
  if (path.empty()) {
    path = "/tmp/quorvel_bench_ean13_" + std::to_string(getpid()) + ".bmp";
    barcode01("490123456789", 1, 60, 5, path.c_str());
  }
  return path.c_str();
}

inline void removeBitmapFile() { std::remove(bitmapFile()); }

// Page units to device pixels, as the overlays convert them.
inline int dev(int tenths, int dpi = kDpi) { return tenths * dpi / 254; }
inline int penPixels(int hundredths, int dpi = kDpi) { return hundredths * dpi / 2540; }

// One overlay of kind K at an offset (in page units) on a page device context.
inline void overlayOne(HDC hdc, int kind, int dy = 0, int dx = 0) {
  switch (kind) {
    case kRect: overlayrect(hdc, 100 + dy, 100 + dx, 500 + dy, 900 + dx, 255, 240, 200, 0, 0, 0, 30); break;
    case kLine: overlayline(hdc, 600 + dy, 100 + dx, 600 + dy, 1800 + dx, 0, 0, 255, 50); break;
    case kCircle: overlaycircle(hdc, 700 + dy, 100 + dx, 1100 + dy, 500 + dx, 255, 0, 0, 30); break;
    case kPie:
      overlaypie(hdc, 700 + dy, 600 + dx, 1100 + dy, 1000 + dx, 0, 200, 0, 0, 2700, 0, 0, 0, 20);
      break;
    case kRoundRect:
      overlayrrect(hdc, 1200 + dy, 100 + dx, 1500 + dy, 900 + dx, 100, 100, 0, 0, 0, 40);
      break;
    case kText:
      overlaytextu(hdc, 1600 + dy, 100 + dx, kLabelText, 0, 0, 0, "MS Gothic", 140, 0, 0, 0, 0, 0, 0, 0, 0);
      break;
    case kBitmapFile: overlaybmp(hdc, 1700 + dy, 100 + dx, 1915 + dy, 550 + dx, bitmapFile()); break;
    case kBitmapMemory:
      overlaybmp02(hdc, 1700 + dy, 100 + dx, 1915 + dy, 550 + dx, bitmapBytes().data(),
                   static_cast<int>(bitmapBytes().size()));
      break;
  }
}

inline void colour(cairo_t *cr, int r, int g, int b) {
  cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

inline void strokeWith(cairo_t *cr, int r, int g, int b, int width) {
  colour(cr, r, g, b);
  cairo_set_line_width(cr, width < 1 ? 1 : width);
  cairo_stroke(cr);
}

// The path of a rectangle with elliptic corners of radii rx and ry.
inline void roundRect(cairo_t *cr, double l, double t, double r, double b, double rx, double ry) {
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
}

// A monochrome BMP file image scaled into the box, each pixel's colour taken from the
// file's own two-entry palette.
inline void cairoBitmap(cairo_t *cr, const unsigned char *file, double l, double t, double w,
                        double h) {
  int32_t width, height;
  uint32_t offset;
  std::memcpy(&offset, file + 10, 4);
  std::memcpy(&width, file + 18, 4);
  std::memcpy(&height, file + 22, 4);
  const int stride = static_cast<int>(bmp::rowStride(width, 1));
  uint32_t palette[2];
  for (int i = 0; i < 2; ++i) {
    const unsigned char *entry = file + 54 + 4 * i;  // blue, green, red, reserved
    palette[i] = static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[0];
  }
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char *data = cairo_image_surface_get_data(image);
  const int outStride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    const unsigned char *row = file + offset + (height - 1 - y) * stride;
    uint32_t *dst = reinterpret_cast<uint32_t *>(data + y * outStride);
    for (int x = 0; x < width; ++x) dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
  }
  cairo_surface_mark_dirty(image);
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
}

// The same shape drawn with Cairo directly, in device pixels.
inline void cairoOne(cairo_t *cr, int kind) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  switch (kind) {
    case kRect: {
      const double l = dev(100), t = dev(100), r = dev(900), b = dev(500);
      cairo_rectangle(cr, l, t, r - l, b - t);
      colour(cr, 255, 240, 200);
      cairo_fill_preserve(cr);
      strokeWith(cr, 0, 0, 0, penPixels(30));
      break;
    }
    case kLine:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, dev(100), dev(600));
      cairo_line_to(cr, dev(1800), dev(600));
      strokeWith(cr, 0, 0, 255, penPixels(50));
      break;
    case kCircle: {
      const double l = dev(100), t = dev(700), r = dev(500), b = dev(1100);
      cairo_save(cr);
      cairo_translate(cr, (l + r) / 2, (t + b) / 2);
      cairo_scale(cr, (r - l) / 2, (b - t) / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      strokeWith(cr, 255, 0, 0, penPixels(30));
      break;
    }
    case kPie: {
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
    case kRoundRect:
      roundRect(cr, dev(100), dev(1200), dev(900), dev(1500), dev(100) / 2.0, dev(100) / 2.0);
      strokeWith(cr, 0, 0, 0, penPixels(40));
      break;
    case kText:
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 140 * kDpi / 720.0);
      colour(cr, 0, 0, 0);
      cairo_move_to(cr, dev(100), dev(1600) + 140 * kDpi / 720.0 * 0.88);
      cairo_show_text(cr, kLabelText);
      break;
    case kBitmapFile: {
      // Read the file for each placement, as overlaybmp does.
      FILE *f = std::fopen(bitmapFile(), "rb");
      if (!f) break;
      std::vector<unsigned char> file(8192);
      file.resize(std::fread(file.data(), 1, file.size(), f));
      std::fclose(f);
      if (file.size() > 62) cairoBitmap(cr, file.data(), dev(100), dev(1700), dev(450), dev(215));
      break;
    }
    case kBitmapMemory:
      cairoBitmap(cr, bitmapBytes().data(), dev(100), dev(1700), dev(450), dev(215));
      break;
  }
  cairo_restore(cr);
}

// A mailing label on a postcard (100 x 148 mm; 1181 x 1748 pixels at 300 dpi): a frame
// with rounded corners,
// the customer barcode built in memory for the label, five lines of address text and two
// rules.  Many small calls, as a mailing makes them.
constexpr int kLabelWidth = 1181, kLabelHeight = 1748;

const char *const kLabelLines[] = {"〒263-0023", "千葉県千葉市稲毛区緑町3丁目30-8",
                                   "みどりハイツ 102号", "山田 太郎 様", "TEL 043-123-4567"};

inline void labelOverlays(HDC hdc) {
  overlayrrect(hdc, 50, 50, 1430, 950, 60, 60, 0, 0, 0, 20);
  unsigned char picture[1070];
  if (yubar02("2630023-3-1-1", picture, sizeof picture) == 0)
    overlaybmp02(hdc, 150, 100, 190, 600, picture, sizeof picture);
  for (int i = 0; i < 5; ++i)
    overlaytextu(hdc, 300 + 120 * i, 100, kLabelLines[i], 0, 0, 0, "MS Gothic", 120, 0, 0,
                 i == 3, 0, 0, 0, 0, 0);
  overlayline(hdc, 260, 100, 260, 900, 0, 0, 0, 20);
  overlayline(hdc, 960, 100, 960, 900, 0, 0, 0, 20);
}

inline const std::vector<unsigned char> &labelBarcode() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(1070);
    yubar02("2630023-3-1-1", b.data(), 1070);
    return b;
  }();
  return bytes;
}

inline void labelCairo(cairo_t *cr) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  roundRect(cr, dev(50), dev(50), dev(950), dev(1430), dev(60) / 2.0, dev(60) / 2.0);
  strokeWith(cr, 0, 0, 0, penPixels(20));
  cairoBitmap(cr, labelBarcode().data(), dev(100), dev(150), dev(500), dev(40));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (int i = 0; i < 5; ++i) {
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL,
                           i == 3 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 120 * kDpi / 720.0);
    colour(cr, 0, 0, 0);
    cairo_move_to(cr, dev(100), dev(300 + 120 * i) + 120 * kDpi / 720.0 * 0.88);
    cairo_show_text(cr, kLabelLines[i]);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int y : {260, 960}) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, dev(100), dev(y));
    cairo_line_to(cr, dev(900), dev(y));
    strokeWith(cr, 0, 0, 0, penPixels(20));
  }
  cairo_restore(cr);
}

// A white image surface of the page's size and format, with its context.
struct CairoPage {
  CairoPage(int width = kPageWidth, int height = kPageHeight) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~CairoPage() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  CairoPage(const CairoPage &) = delete;
  CairoPage &operator=(const CairoPage &) = delete;
  cairo_surface_t *surface;
  cairo_t *cr;
};

}  // namespace bench
