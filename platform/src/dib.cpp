// StretchDIBits: uncompressed 1-, 24- and 32-bit device-independent pictures, scaled by
// nearest neighbour (as the stretch mode COLORONCOLOR does) so that bars stay sharp.
//
// Only the rows of the source rectangle are read, each at the stride that the header
// implies (width times bit depth, rounded up to 4 bytes).  A negative destination width
// or height mirrors the picture; a negative source width or height is taken as its size,
// so that a top-down picture passed with its stored (negative) height draws upright.  For
// a bottom-up picture the source rectangle's y counts from the bottom row, as in GDI.
// Parts of the source rectangle outside the picture leave the page unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  if (depth != 1 && depth != 24 && depth != 32) return 0;
  const long long width = h.biWidth;
  const long long height = std::llabs(static_cast<long long>(h.biHeight));
  const bool topDown = h.biHeight < 0;
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  const long long sw = std::llabs(static_cast<long long>(srcWidth));
  const long long sh = std::llabs(static_cast<long long>(srcHeight));
  const int lines = static_cast<int>(std::min<long long>(sh, 0x7FFFFFFF));
  if (!dc->cr) return lines;  // a printer with no page open: nothing to draw on

  // The source rectangle in rows counted from the top of the upright picture.
  const long long srcLeft = xSrc;
  const long long srcTop = topDown ? static_cast<long long>(ySrc) : height - ySrc - sh;
  // The part of it that lies inside the picture.
  const long long cx0 = std::max(0LL, srcLeft), cx1 = std::min(width, srcLeft + sw);
  const long long cy0 = std::max(0LL, srcTop), cy1 = std::min(height, srcTop + sh);
  if (cx0 >= cx1 || cy0 >= cy1) return lines;

  const long long stride = ((width * depth + 31) / 32) * 4;
  const unsigned char *rows = static_cast<const unsigned char *>(bits);
  const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(
      reinterpret_cast<const unsigned char *>(info) + h.biSize);
  uint32_t palette[2] = {0, 0};
  if (depth == 1) {
    // biClrUsed 0 means the full table of two entries; a missing entry is black.
    DWORD entries = h.biClrUsed == 0 ? 2 : h.biClrUsed;
    palette[0] = rgbOf(table[0]);
    if (entries >= 2) palette[1] = rgbOf(table[1]);
  }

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
  for (long long r = cy0; r < cy1; ++r) {
    const unsigned char *row = rows + (topDown ? r : height - 1 - r) * stride;
    uint32_t *dst = reinterpret_cast<uint32_t *>(out + (r - cy0) * outStride);
    for (long long c = cx0; c < cx1; ++c) {
      uint32_t pixel;
      if (depth == 1) {
        pixel = palette[(row[c >> 3] >> (7 - (c & 7))) & 1];
      } else {
        const unsigned char *p = row + c * (depth / 8);  // blue, green, red[, unused]
        pixel = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      dst[c - cx0] = pixel;
    }
  }
  cairo_surface_mark_dirty(part);

  // Destination pixel (px, py) shows source point ((px - xDest) * sw / destWidth + xSrc,
  // ...); a negative destination size turns the scale round and so mirrors.
  const double scaleX = double(sw) / destWidth, scaleY = double(sh) / destHeight;
  cairo_matrix_t m;
  cairo_matrix_init(&m, scaleX, 0, 0, scaleY, double(srcLeft - cx0) - xDest * scaleX,
                    double(srcTop - cy0) - yDest * scaleY);
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);

  {
    cairo_t *cr = dc->cr;
    DrawScope scope(cr);
    const double left = destWidth > 0 ? xDest : double(xDest) + destWidth;
    const double top = destHeight > 0 ? yDest : double(yDest) + destHeight;
    // The picture is opaque, so drawing it over the page replaces the pixels in the box.
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, left, top, std::abs(double(destWidth)), std::abs(double(destHeight)));
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
  return lines;
}
