// SPDX-License-Identifier: MIT
// StretchDIBits: uncompressed 1-, 4-, 8-, 24- and 32-bit device-independent pictures, scaled by
// nearest neighbour (as the stretch mode COLORONCOLOR does) so that bars stay sharp.
//
// Only the rows of the source rectangle are read, each at the stride that the header
// implies (width times bit depth, rounded up to 4 bytes).  The rectangles follow GDI:
// the source rectangle's y counts upward from the picture's bottom row, whatever order
// its rows are stored in; a negative width or height mirrors the picture, and a negative
// destination width (height) puts the box to the left of (above) the given point, that
// point's column (row) included.  Parts of the source rectangle outside the picture leave
// the page unchanged; a source rectangle wholly outside it (such as a negative source
// height from row 0) draws nothing and returns 0.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device_context.h"
#include "drawing_common.h"
#include "trace.h"

namespace qpl {
namespace {

// Beyond any picture a page can show; keeps all sizes well inside 32 and 64 bits.
constexpr long long MAX_SIDE = 1 << 16;

uint32_t rgbOf(const RGBQUAD &q) {
  return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

std::string bitsToken(const void *bits, const BITMAPINFO *info) {
  if (!bits) return "null";
  if (!info) return "ptr";
  long long offset = reinterpret_cast<const char *>(bits) -
                     reinterpret_cast<const char *>(info);
  return offset >= 0 ? "bmi+" + std::to_string(offset) : "bmi-" + std::to_string(-offset);
}

std::string infoToken(const BITMAPINFO *info) {
  if (!info) return "null";
  const BITMAPINFOHEADER &h = info->bmiHeader;
  return "bmi(" + std::to_string(h.biSize) + "," + std::to_string(h.biWidth) + "," +
         std::to_string(h.biHeight) + "," + std::to_string(h.biPlanes) + "," +
         std::to_string(h.biBitCount) + "," + std::to_string(h.biCompression) + ")";
}

}  // namespace
}  // namespace qpl

using namespace qpl;

extern "C" QPL_API int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth,
                                     int destHeight, int xSrc, int ySrc, int srcWidth,
                                     int srcHeight, const void *bits,
                                     const BITMAPINFO *info, UINT usage, DWORD rop) {
  TraceLine("StretchDIBits")
      .num(xDest).num(yDest).num(destWidth).num(destHeight)
      .num(xSrc).num(ySrc).num(srcWidth).num(srcHeight)
      .word(bitsToken(bits, info)).word(infoToken(info)).num(usage).num(rop);

  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  const BITMAPINFOHEADER &h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return 0;
  const int depth = h.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return 0;
  const long long width = h.biWidth;
  const long long height = std::llabs(static_cast<long long>(h.biHeight));
  const bool topDown = h.biHeight < 0;
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  const int lines = static_cast<int>(std::min<long long>(
      std::llabs(static_cast<long long>(srcHeight)), 0x7FFFFFFF));

  // The source rectangle as columns [srcLeft, srcLeft + sw) and rows [srcBottom,
  // srcBottom + sh) counted upward from the bottom row.
  bool mirrorX = false, mirrorY = false;
  long long srcLeft = xSrc, sw = srcWidth;
  if (sw < 0) {
    sw = -sw;
    srcLeft = srcLeft - sw + 1;
    mirrorX = true;
  }
  long long srcBottom = ySrc, sh = srcHeight;
  if (sh < 0) {
    sh = -sh;
    srcBottom -= sh;
    mirrorY = true;
  }
  long long destLeft = xDest, dw = destWidth;
  if (dw < 0) {
    dw = -dw;
    destLeft = destLeft - dw + 1;
    mirrorX = !mirrorX;
  }
  long long destTop = yDest, dh = destHeight;
  if (dh < 0) {
    dh = -dh;
    destTop = destTop - dh + 1;
    mirrorY = !mirrorY;
  }
  // The same rectangle in rows counted from the top of the upright picture.
  const long long srcTop = height - srcBottom - sh;
  // The part of it that lies inside the picture.
  const long long cx0 = std::max(0LL, srcLeft), cx1 = std::min(width, srcLeft + sw);
  const long long cy0 = std::max(0LL, srcTop), cy1 = std::min(height, srcTop + sh);
  if (cx0 >= cx1 || cy0 >= cy1) return 0;
  if (!dc->cr) return lines;  // a printer with no page open: nothing to draw on

  const long long stride = ((width * depth + 31) / 32) * 4;
  const unsigned char *rows = static_cast<const unsigned char *>(bits);
  const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(
      reinterpret_cast<const unsigned char *>(info) + h.biSize);
  uint32_t palette[256] = {};
  if (depth <= 8) {
    // biClrUsed 0 means the full table of 2^depth entries; a missing entry is black.
    const DWORD full = 1u << depth;
    const DWORD entries = h.biClrUsed == 0 ? full : std::min<DWORD>(h.biClrUsed, full);
    for (DWORD i = 0; i < entries; ++i) palette[i] = rgbOf(table[i]);
  }

  auto rowStart = [&](long long uprightRow) {
    return rows + (topDown ? uprightRow : height - 1 - uprightRow) * stride;
  };
  auto pixelAt = [&](const unsigned char *row, long long c) -> uint32_t {
    if (depth == 1) return palette[(row[c >> 3] >> (7 - (c & 7))) & 1];
    if (depth == 4) return palette[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0xF];
    if (depth == 8) return palette[row[c]];
    const unsigned char *p = row + c * (depth / 8);  // blue, green, red[, unused]
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  };

  cairo_t *cr = dc->cr;
  cairo_matrix_t current;
  cairo_get_matrix(cr, &current);
  const bool identity = current.xx == 1 && current.yy == 1 && current.xy == 0 &&
                        current.yx == 0 && current.x0 == 0 && current.y0 == 0;
  if (dc->surface && cairo_get_target(cr) == dc->surface &&
      cairo_surface_get_type(dc->surface) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(dc->surface) == CAIRO_FORMAT_RGB24 && identity) {
    // A page in memory: each destination pixel takes the source pixel under its centre,
    // in exact integer arithmetic.  Rows are counted from the bottom of both rectangles,
    // as GDI counts them, and a centre on a border takes the pixel above it.
    const long long pageW = cairo_image_surface_get_width(dc->surface);
    const long long pageH = cairo_image_surface_get_height(dc->surface);
    const long long x0 = std::max(destLeft, 0LL), x1 = std::min(destLeft + dw, pageW);
    const long long y0 = std::max(destTop, 0LL), y1 = std::min(destTop + dh, pageH);
    if (x0 >= x1 || y0 >= y1) return lines;
    std::vector<long long> columnOf(static_cast<size_t>(x1 - x0));
    bool everyColumnInside = true;
    for (long long x = x0; x < x1; ++x) {
      long long i = x - destLeft;
      if (mirrorX) i = dw - 1 - i;
      long long c = srcLeft + static_cast<long long>((__int128(2 * i + 1) * sw) / (2 * dw));
      columnOf[static_cast<size_t>(x - x0)] = (c >= 0 && c < width) ? c : -1;
      if (c < 0 || c >= width) everyColumnInside = false;
    }
    cairo_surface_flush(dc->surface);
    unsigned char *page = cairo_image_surface_get_data(dc->surface);
    const int pageStride = cairo_image_surface_get_stride(dc->surface);
    long long previousRow = -1;
    const uint32_t *previousOut = nullptr;
    for (long long y = y0; y < y1; ++y) {
      long long j = y - destTop;
      long long fromBottom = mirrorY ? j : dh - 1 - j;
      long long k = static_cast<long long>((__int128(2 * fromBottom + 1) * sh) / (2 * dh));
      long long r = srcTop + sh - 1 - k;
      if (r < 0 || r >= height) continue;
      uint32_t *out = reinterpret_cast<uint32_t *>(page + y * pageStride);
      if (r == previousRow && everyColumnInside) {
        // An enlarged picture repeats its rows: copy the one just drawn.
        std::memcpy(out + x0, previousOut + x0, size_t(x1 - x0) * sizeof(uint32_t));
        continue;
      }
      const unsigned char *row = rowStart(r);
      for (long long x = x0; x < x1; ++x) {
        long long c = columnOf[static_cast<size_t>(x - x0)];
        if (c >= 0) out[x] = pixelAt(row, c);
      }
      previousRow = r;
      previousOut = out;
    }
    cairo_surface_mark_dirty_rectangle(dc->surface, int(x0), int(y0), int(x1 - x0),
                                       int(y1 - y0));
    return lines;
  }

  // Any other surface (a printer's page): the part of the picture as an image that Cairo
  // scales by nearest neighbour.
  const int partWidth = static_cast<int>(cx1 - cx0), partHeight = static_cast<int>(cy1 - cy0);
  cairo_surface_t *part =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, partWidth, partHeight);
  if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(part);
    return 0;
  }
  cairo_surface_flush(part);
  unsigned char *out = cairo_image_surface_get_data(part);
  const int outStride = cairo_image_surface_get_stride(part);
  // Kept bottom row first, so that rows are sampled from the bottom as on a page.
  for (long long r = cy0; r < cy1; ++r) {
    const unsigned char *row = rowStart(r);
    uint32_t *dst = reinterpret_cast<uint32_t *>(out + (cy1 - 1 - r) * outStride);
    for (long long c = cx0; c < cx1; ++c) dst[c - cx0] = pixelAt(row, c);
  }
  cairo_surface_mark_dirty(part);

  const double scaleX = double(sw) / dw, scaleY = double(sh) / dh;
  const double rowShift = double(srcTop + sh - cy1);
  cairo_matrix_t m;
  cairo_matrix_init(&m, mirrorX ? -scaleX : scaleX, 0, 0, mirrorY ? scaleY : -scaleY,
                    mirrorX ? double(srcLeft + sw - cx0) + destLeft * scaleX
                            : double(srcLeft - cx0) - destLeft * scaleX,
                    mirrorY ? -destTop * scaleY - rowShift
                            : double(destTop + dh) * scaleY - rowShift);
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
  {
    DrawScope scope(cr);
    // The picture is opaque, so drawing it over the page replaces the pixels in the box.
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, double(destLeft), double(destTop), double(dw), double(dh));
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  return lines;
}
