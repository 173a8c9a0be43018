// SPDX-License-Identifier: MIT
// StretchDIBits: uncompressed 1-, 4-, 8-, 24- and 32-bit device-independent pictures, scaled by
// nearest neighbour (as the stretch mode COLORONCOLOR does) so that bars stay sharp.
//
// The call is a few steps: read the picture's header (readPicture), place the source and
// destination rectangles (placeRectangles), then either map every destination pixel of a
// page in memory to its source pixel as GDI does (drawOnImagePage) or let Cairo scale the
// picture onto any other surface (drawScaledByCairo).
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
#include <string>
#include <vector>

#include "bmp_format.h"
#include "device_context.h"
#include "drawing_common.h"
#include "picture_identity.h"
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

// The picture as the header describes it, rows addressed from the top of the upright
// picture whatever order they are stored in.
struct Picture {
  const unsigned char *bits = nullptr;
  long long width = 0, height = 0, stride = 0;
  int depth = 0;
  bool topDown = false;
  uint32_t palette[256] = {};

  const unsigned char *row(long long fromTop) const {
    return bits + (topDown ? fromTop : height - 1 - fromTop) * stride;
  }
  uint32_t pixel(const unsigned char *row, long long c) const {
    if (depth == 1) return palette[(row[c >> 3] >> (7 - (c & 7))) & 1];
    if (depth == 4) return palette[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0xF];
    if (depth == 8) return palette[row[c]];
    const unsigned char *p = row + c * (depth / 8);  // blue, green, red[, unused]
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  }
};

bool readPicture(const BITMAPINFO *info, const void *bits, Picture &picture) {
  const BITMAPINFOHEADER &h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return false;
  const int depth = h.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return false;
  picture.width = h.biWidth;
  picture.height = std::llabs(static_cast<long long>(h.biHeight));
  if (picture.width <= 0 || picture.height <= 0 || picture.width > MAX_SIDE ||
      picture.height > MAX_SIDE)
    return false;
  picture.topDown = h.biHeight < 0;
  picture.depth = depth;
  picture.stride = static_cast<long long>(bmp::rowStride(picture.width, depth));
  picture.bits = static_cast<const unsigned char *>(bits);
  if (depth <= 8) {
    // biClrUsed 0 means the full table of 2^depth entries; a missing entry is black.
    const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(
        reinterpret_cast<const unsigned char *>(info) + h.biSize);
    const DWORD full = 1u << depth;
    const DWORD entries = h.biClrUsed == 0 ? full : std::min<DWORD>(h.biClrUsed, full);
    for (DWORD i = 0; i < entries; ++i) picture.palette[i] = rgbOf(table[i]);
  }
  return true;
}

// Source columns [srcLeft, srcLeft + sw) and rows [srcTop, srcTop + sh) from the top of
// the upright picture; the destination box [destLeft, destLeft + dw) x [destTop, destTop + dh).
// A mirrored axis runs the source from its other end.
struct Placement {
  long long srcLeft, srcTop, sw, sh;
  long long destLeft, destTop, dw, dh;
  bool mirrorX, mirrorY;
};

// GDI's source rectangle starts at column xSrc and, counted from the top, at row
// height - ySrc - srcHeight; a negative extent runs back from that start, including it.
Placement placeRectangles(const Picture &picture, int xDest, int yDest, int destWidth,
                          int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight) {
  Placement p{};
  auto span = [](long long start, long long extent, long long &low, long long &length) {
    length = std::llabs(extent);
    low = extent < 0 ? start - length + 1 : start;
    return extent < 0;
  };
  const long long srcStartRow = picture.height - static_cast<long long>(ySrc) - srcHeight;
  const bool srcMirrorX = span(xSrc, srcWidth, p.srcLeft, p.sw);
  const bool srcMirrorY = span(srcStartRow, srcHeight, p.srcTop, p.sh);
  const bool destMirrorX = span(xDest, destWidth, p.destLeft, p.dw);
  const bool destMirrorY = span(yDest, destHeight, p.destTop, p.dh);
  p.mirrorX = srcMirrorX != destMirrorX;
  p.mirrorY = srcMirrorY != destMirrorY;
  return p;
}

// Which of `source` pixels the i-th of `dest` pixels shows, as GDI samples COLORONCOLOR
// pictures (recorded from GDI for many sizes): columns are counted from the box's start,
// rows from its bottom, and the two axes settle a pixel centre that falls exactly on a
// border of two source pixels in opposite directions.
long long sampleColumn(long long i, long long source, long long dest) {
  long long s = dest >= source ? ((2 * i + 1) * source - 1) / (2 * dest)
                               : ((2 * i + 2) * source - dest) / (2 * dest);
  return std::clamp(s, 0LL, source - 1);
}

long long sampleRow(long long i, long long source, long long dest) {
  long long s = dest >= source ? ((2 * i + 1) * source) / (2 * dest)
                               : ((2 * i + 2) * source - dest - 1) / (2 * dest);
  return std::clamp(s, 0LL, source - 1);
}

// A page in memory: every destination pixel takes its source pixel, in exact integer
// arithmetic; pixels whose source lies outside the picture stay as they were.
void drawOnImagePage(DeviceContext &dc, const Picture &picture, const Placement &p) {
  const long long pageW = cairo_image_surface_get_width(dc.surface);
  const long long pageH = cairo_image_surface_get_height(dc.surface);
  const long long x0 = std::max(p.destLeft, 0LL), x1 = std::min(p.destLeft + p.dw, pageW);
  const long long y0 = std::max(p.destTop, 0LL), y1 = std::min(p.destTop + p.dh, pageH);
  if (x0 >= x1 || y0 >= y1) return;

  std::vector<long long> columnOf(static_cast<size_t>(x1 - x0));
  bool everyColumnInside = true;
  for (long long x = x0; x < x1; ++x) {
    long long i = x - p.destLeft;
    long long c = p.srcLeft + sampleColumn(p.mirrorX ? p.dw - 1 - i : i, p.sw, p.dw);
    bool inside = c >= 0 && c < picture.width;
    columnOf[static_cast<size_t>(x - x0)] = inside ? c : -1;
    everyColumnInside = everyColumnInside && inside;
  }

  cairo_surface_flush(dc.surface);
  unsigned char *page = cairo_image_surface_get_data(dc.surface);
  const int pageStride = cairo_image_surface_get_stride(dc.surface);
  long long previousRow = -1;
  const uint32_t *previousOut = nullptr;
  for (long long y = y0; y < y1; ++y) {
    long long j = y - p.destTop;
    long long fromBottom = sampleRow(p.mirrorY ? j : p.dh - 1 - j, p.sh, p.dh);
    long long r = p.srcTop + p.sh - 1 - fromBottom;
    if (r < 0 || r >= picture.height) continue;
    uint32_t *out = reinterpret_cast<uint32_t *>(page + y * pageStride);
    if (r == previousRow && everyColumnInside) {
      // An enlarged picture repeats its rows: copy the one just drawn.
      std::memcpy(out + x0, previousOut + x0, size_t(x1 - x0) * sizeof(uint32_t));
      continue;
    }
    const unsigned char *row = picture.row(r);
    for (long long x = x0; x < x1; ++x) {
      long long c = columnOf[static_cast<size_t>(x - x0)];
      if (c >= 0) out[x] = picture.pixel(row, c);
    }
    previousRow = r;
    previousOut = out;
  }
  cairo_surface_mark_dirty_rectangle(dc.surface, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// Any other surface (a printer's page, a document): the part of the picture inside it
// as an image that Cairo scales by nearest neighbour.  False when no image can be made.
bool drawScaledByCairo(cairo_t *cr, const Picture &picture, const Placement &p,
                       long long cx0, long long cx1, long long cy0, long long cy1) {
  const int partWidth = static_cast<int>(cx1 - cx0), partHeight = static_cast<int>(cy1 - cy0);
  cairo_surface_t *part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, partWidth, partHeight);
  if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(part);
    return false;
  }
  cairo_surface_flush(part);
  unsigned char *out = cairo_image_surface_get_data(part);
  const int outStride = cairo_image_surface_get_stride(part);
  // Kept bottom row first, so that rows are sampled from the bottom as on a page.
  for (long long r = cy0; r < cy1; ++r) {
    const unsigned char *row = picture.row(r);
    uint32_t *dst = reinterpret_cast<uint32_t *>(out + (cy1 - 1 - r) * outStride);
    for (long long c = cx0; c < cx1; ++c) dst[c - cx0] = picture.pixel(row, c);
  }
  cairo_surface_mark_dirty(part);
  // A document holds each distinct picture once, however often it is placed.
  markPictureByContent(part);

  const double scaleX = double(p.sw) / p.dw, scaleY = double(p.sh) / p.dh;
  const double rowShift = double(p.srcTop + p.sh - cy1);
  cairo_matrix_t m;
  cairo_matrix_init(&m, p.mirrorX ? -scaleX : scaleX, 0, 0, p.mirrorY ? scaleY : -scaleY,
                    p.mirrorX ? double(p.srcLeft + p.sw - cx0) + p.destLeft * scaleX
                              : double(p.srcLeft - cx0) - p.destLeft * scaleX,
                    p.mirrorY ? -p.destTop * scaleY - rowShift
                              : double(p.destTop + p.dh) * scaleY - rowShift);
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
  {
    DrawScope scope(cr);
    // The picture is opaque, so drawing it over the page replaces the pixels in the box.
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, double(p.destLeft), double(p.destTop), double(p.dw), double(p.dh));
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  return true;
}

bool isPlainImagePage(const DeviceContext &dc) {
  if (!dc.surface || cairo_get_target(dc.cr) != dc.surface ||
      cairo_surface_get_type(dc.surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(dc.surface) != CAIRO_FORMAT_RGB24)
    return false;
  cairo_matrix_t m;
  cairo_get_matrix(dc.cr, &m);
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0;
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
      .word([&] { return bitsToken(bits, info); })
      .word([&] { return infoToken(info); })
      .num(usage).num(rop);

  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  Picture picture;
  if (!readPicture(info, bits, picture)) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  const int lines = static_cast<int>(std::min<long long>(
      std::llabs(static_cast<long long>(srcHeight)), 0x7FFFFFFF));

  const Placement p = placeRectangles(picture, xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                                      srcWidth, srcHeight);
  // The part of the source rectangle that lies inside the picture.
  const long long cx0 = std::max(0LL, p.srcLeft), cx1 = std::min(picture.width, p.srcLeft + p.sw);
  const long long cy0 = std::max(0LL, p.srcTop), cy1 = std::min(picture.height, p.srcTop + p.sh);
  if (cx0 >= cx1 || cy0 >= cy1) return 0;
  if (!dc->cr) return lines;  // a printer with no page open: nothing to draw on

  if (isPlainImagePage(*dc)) {
    drawOnImagePage(*dc, picture, p);
    return lines;
  }
  return drawScaledByCairo(dc->cr, picture, p, cx0, cx1, cy0, cy1) ? lines : 0;
}
