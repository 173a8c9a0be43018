// SPDX-License-Identifier: MIT
// The floor for the mailing benchmark: the pages of examples/mailing/labels-a4-21.qv drawn
// with Cairo's PDF surface directly on one thread, from the same list: four lines of text
// and the customer barcode picture on each of the 21 labels of an A4 sheet.  The barcode
// data and picture come from the library (yubardata01u, yubar02), as the mailing makes them.
//
//   mailing_cairo_floor LIST.csv OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorvel.h"

namespace {

constexpr double kPointsPerTenth = 72.0 / 254;

// A 1-bit BMP file image (as yubar02 makes it) as a Cairo surface, black bars on white.
cairo_surface_t *pictureSurface(const std::vector<unsigned char> &bmp) {
  auto le32 = [&](size_t at) {
    return int(bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) | (bmp[at + 3] << 24));
  };
  const int offset = le32(10), width = le32(18), height = le32(22);
  const int stride = ((width + 31) / 32) * 4;
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char *pixels = cairo_image_surface_get_data(s);
  const int out = cairo_image_surface_get_stride(s);
  // Palette entry 0 of the library's pictures is black, 1 white.
  for (int y = 0; y < height; ++y) {
    const unsigned char *row = &bmp[size_t(offset) + size_t(height - 1 - y) * stride];
    auto *line = reinterpret_cast<uint32_t *>(pixels + size_t(y) * out);
    for (int x = 0; x < width; ++x)
      line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0x000000;
  }
  cairo_surface_mark_dirty(s);
  return s;
}

void text(cairo_t *cr, double top, double left, const std::string &utf8, double tenthsOfPoint,
          bool bold) {
  cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, tenthsOfPoint / 10);
  cairo_move_to(cr, left * kPointsPerTenth, top * kPointsPerTenth + tenthsOfPoint / 10 * 0.88);
  cairo_show_text(cr, utf8.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mailing_cairo_floor LIST.csv OUT.pdf\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::string line;
  std::getline(list, line);  // name,postal,address1,address2,...
  cairo_surface_t *pdf = cairo_pdf_surface_create(argv[2], 2100 * kPointsPerTenth, 2970 * kPointsPerTenth);
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, "");
  cairo_t *cr = cairo_create(pdf);
  int slot = 0;
  std::vector<unsigned char> bmp(1070);
  while (std::getline(list, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    if (f.size() < 4) continue;
    char data[40];
    if (yubardata01u(f[1].c_str(), f[3].c_str(), data, sizeof data) < 0) continue;
    const double top = 4 + (slot / 3) * 423, left = (slot % 3) * 700;
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, top + 35, left + 40, "〒" + f[1], 85, false);
    text(cr, top + 80, left + 40, f[2], 80, false);
    text(cr, top + 120, left + 40, f[3], 80, false);
    text(cr, top + 185, left + 40, f[0] + " 様", 120, true);
    if (yubar02(data, bmp.data(), int(bmp.size())) == 0) {
      cairo_surface_t *picture = pictureSurface(bmp);
      cairo_save(cr);
      cairo_translate(cr, (left + 11) * kPointsPerTenth, (top + 320) * kPointsPerTenth);
      cairo_scale(cr, 677 * kPointsPerTenth / 282, 67 * kPointsPerTenth / 28);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
    }
    if (++slot == 21) {
      cairo_show_page(cr);
      slot = 0;
    }
  }
  if (slot) cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok ? 0 : 1;
}
