// SPDX-License-Identifier: MIT
// Device contexts: pages in memory, their capabilities, modes and current position.
// The page calls of the extension (CreatePageDC, GetPagePixels, and SavePagePNG in
// page_png.cpp) belong to the caller's side and stay out of the call trace; every GDI call
// is traced.
#include "device_context.h"

#include "object_table.h"
#include "trace.h"

namespace qpl {
namespace {

// The record behind hdc for the state calls; null for anything else.
DeviceContext *dcOf(HDC hdc) { return findDeviceContext(hdc); }

}  // namespace

// The sizes come in as long long and are narrowed to int without a check, so a caller must pass
// values that already fit.
HDC registerPage(long long width, long long height, int dpiX, int dpiY, cairo_surface_t *surface,
                 cairo_t *cr, void *state, void (*onDelete)(DeviceContext *)) {
  auto *record = new DeviceContext;
  record->kind = DeviceContext::Kind::Page;
  // A page has no unprintable margin: the sheet equals the drawing area and the offsets keep their
  // default 0. A page 2480 pixels wide thus reports 2480 for both HORZRES and PHYSICALWIDTH.
  record->width = record->physicalWidth = static_cast<int>(width);
  record->height = record->physicalHeight = static_cast<int>(height);
  record->dpiX = dpiX;
  record->dpiY = dpiY;
  record->surface = surface;
  record->cr = cr;
  record->printerState = state;
  record->onDelete = onDelete;
  HDC hdc = registerDeviceContext(record);
  // Deleting the record leaves cr and surface alone, as it holds them as plain pointers; the
  // caller must still release them.
  if (!hdc) delete record;
  return hdc;
}
}  // namespace qpl

using namespace qpl;

extern "C" QPL_API HDC CreatePageDC(int widthPixels, int heightPixels, int dpiX, int dpiY) {
  if (widthPixels <= 0 || heightPixels <= 0 || dpiX <= 0 || dpiY <= 0) return nullptr;
  // The page's only copy of its pixels: a Cairo image surface, 32 bits per pixel.
  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthPixels, heightPixels);
  // Cairo reports failure through an error object, not a null pointer, so the status is what must
  // be tested, and the error object is destroyed like any other.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t *cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // A new image surface is zeroed, which is black in RGB24, so the page is painted white before
  // anyone can draw on it.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  HDC hdc = registerPage(widthPixels, heightPixels, dpiX, dpiY, surface, cr);
  if (!hdc) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  return hdc;
}

// The pointer leads into the surface's own memory, not a copy, so it must not be used after
// DeleteDC. Rows lie strideBytes apart, which is strideBytes / 4 elements of the returned type.
// When the result is null, the three outputs are left unwritten.
extern "C" QPL_API const uint32_t *GetPagePixels(HDC hdc, int *width, int *height,
                                                 int *strideBytes) {
  DeviceContext *dc = dcOf(hdc);
  if (!dc || dc->kind != DeviceContext::Kind::Page || !dc->surface ||
      cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  // Cairo may hold drawing back; flushing completes it before the pixels are read directly.
  cairo_surface_flush(dc->surface);
  if (width) *width = cairo_image_surface_get_width(dc->surface);
  if (height) *height = cairo_image_surface_get_height(dc->surface);
  if (strideBytes) *strideBytes = cairo_image_surface_get_stride(dc->surface);
  return reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(dc->surface));
}

extern "C" QPL_API BOOL DeleteDC(HDC hdc) {
  // Traced before the handle is looked up, so calls that fail appear in the trace too.
  TraceLine("DeleteDC");
  DeviceContext *dc = unregisterDeviceContext(hdc);
  if (!dc) return FALSE;
  // The hook runs while the record is still whole, and may release cr and surface itself if it
  // sets them to null, hence the tests that follow.
  if (dc->onDelete) dc->onDelete(dc);
  if (dc->cr) cairo_destroy(dc->cr);
  if (dc->surface) cairo_surface_destroy(dc->surface);
  delete dc;
  return TRUE;
}

extern "C" QPL_API int GetDeviceCaps(HDC hdc, int index) {
  TraceLine("GetDeviceCaps").num(index);
  DeviceContext *dc = dcOf(hdc);
  if (!dc) return 0;
  switch (index) {
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case HORZRES: return dc->width;
    case VERTRES: return dc->height;
    case PHYSICALWIDTH: return dc->physicalWidth;
    case PHYSICALHEIGHT: return dc->physicalHeight;
    case PHYSICALOFFSETX: return dc->offsetX;
    case PHYSICALOFFSETY: return dc->offsetY;
    // An unsupported index gives 0, just as an unknown handle does.
    default: return 0;
  }
}

// The Set calls return the previous value, or 0 (and change nothing) for an unknown
// device context or a mode outside the defined ones.
extern "C" QPL_API int SetGraphicsMode(HDC hdc, int mode) {
  TraceLine("SetGraphicsMode").num(mode);
  DeviceContext *dc = dcOf(hdc);
  if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  int previous = dc->graphicsMode;
  dc->graphicsMode = mode;
  return previous;
}

extern "C" QPL_API int GetGraphicsMode(HDC hdc) {
  TraceLine("GetGraphicsMode");
  DeviceContext *dc = dcOf(hdc);
  // 0 is not a defined graphics mode, so it marks an unknown handle.
  return dc ? dc->graphicsMode : 0;
}

extern "C" QPL_API int SetBkMode(HDC hdc, int mode) {
  TraceLine("SetBkMode").num(mode);
  DeviceContext *dc = dcOf(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

extern "C" QPL_API int GetBkMode(HDC hdc) {
  TraceLine("GetBkMode");
  DeviceContext *dc = dcOf(hdc);
  return dc ? dc->bkMode : 0;
}

extern "C" QPL_API int SetStretchBltMode(HDC hdc, int mode) {
  TraceLine("SetStretchBltMode").num(mode);
  DeviceContext *dc = dcOf(hdc);
  // A range test is enough because the four modes are consecutive, from BLACKONWHITE (1) to
  // HALFTONE (4). StretchDIBits does not consult the stored mode: it samples by nearest neighbour
  // whichever is set.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

extern "C" QPL_API int GetStretchBltMode(HDC hdc) {
  TraceLine("GetStretchBltMode");
  DeviceContext *dc = dcOf(hdc);
  return dc ? dc->stretchMode : 0;
}

// GDI's failure value for the character-extra calls.
static const int CHAR_EXTRA_FAILED = static_cast<int>(0x80000000u);

extern "C" QPL_API int SetTextCharacterExtra(HDC hdc, int extra) {
  TraceLine("SetTextCharacterExtra").num(extra);
  DeviceContext *dc = dcOf(hdc);
  // 0 is an ordinary spacing and the default, so failure needs a value of its own.
  if (!dc) return CHAR_EXTRA_FAILED;
  int previous = dc->charExtra;
  dc->charExtra = extra;
  return previous;
}

extern "C" QPL_API int GetTextCharacterExtra(HDC hdc) {
  TraceLine("GetTextCharacterExtra");
  DeviceContext *dc = dcOf(hdc);
  return dc ? dc->charExtra : CHAR_EXTRA_FAILED;
}

extern "C" QPL_API COLORREF SetTextColor(HDC hdc, COLORREF color) {
  TraceLine("SetTextColor").num(color);
  DeviceContext *dc = dcOf(hdc);
  // 0 would be read as black, so failure is CLR_INVALID instead.
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color;
  return previous;
}

extern "C" QPL_API COLORREF GetTextColor(HDC hdc) {
  TraceLine("GetTextColor");
  DeviceContext *dc = dcOf(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

extern "C" QPL_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) {
  TraceLine("GetCurrentPositionEx").word(point ? "ptr" : "null");
  DeviceContext *dc = dcOf(hdc);
  if (!dc || !point) return FALSE;
  *point = dc->position;
  return TRUE;
}

extern "C" QPL_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT oldPosition) {
  TraceLine("MoveToEx").num(x).num(y).word(oldPosition ? "ptr" : "null");
  DeviceContext *dc = dcOf(hdc);
  if (!dc) return FALSE;
  // Copied out before the overwrite: on a new context, MoveToEx to (10, 20) hands back (0, 0), and
  // GetCurrentPositionEx then gives (10, 20).
  if (oldPosition) *oldPosition = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}
