// SPDX-License-Identifier: MIT
// The device-context record shared by the drawing and the printing parts of the layer.
#pragma once

#include <cairo.h>

#include "gdi_objects.h"
#include "quorvel_platform.h"

namespace qpl {

struct DeviceContext {
  enum class Kind { Page, Printer };
  Kind kind = Kind::Page;

  // Geometry in device pixels and resolution in dots per inch.
  int width = 0, height = 0;
  int dpiX = 0, dpiY = 0;
  int physicalWidth = 0, physicalHeight = 0;  // the whole sheet, for PHYSICALWIDTH/HEIGHT
  int offsetX = 0, offsetY = 0;               // PHYSICALOFFSETX/Y

  // State, with GDI's defaults for a new device context.
  int graphicsMode = GM_COMPATIBLE;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  int charExtra = 0;
  COLORREF textColor = kBlack;
  COLORREF bkColor = kWhite;
  POINT position{0, 0};
  HGDIOBJ pen = nullptr;    // set to the stock black pen when the record is registered
  HGDIOBJ brush = nullptr;  // stock white brush
  HGDIOBJ font = nullptr;   // stock system font

  // Where drawing goes: a Cairo context in device pixels.  Null while a printer has no
  // page open; drawing then changes state only.
  cairo_surface_t *surface = nullptr;
  cairo_t *cr = nullptr;

  // Owned by the printing part; called by DeleteDC before the record is released.
  void *printerState = nullptr;
  void (*onDelete)(DeviceContext *) = nullptr;
};

// Makes the record known under a new HDC (selecting the stock objects into it).  The
// record must come from new: DeleteDC calls onDelete, destroys cr and surface if they are
// still set, and deletes the record.
HDC registerDeviceContext(DeviceContext *record);
// A page of WIDTH x HEIGHT device pixels drawn through CR onto SURFACE, registered as a
// new record with the printing part's STATE and ONDELETE (both may be null).  Null when it
// cannot be registered: nothing is kept then, and CR and SURFACE stay the caller's.
HDC registerPage(long long width, long long height, int dpiX, int dpiY, cairo_surface_t *surface,
                 cairo_t *cr, void *state = nullptr, void (*onDelete)(DeviceContext *) = nullptr);
// The record behind an HDC, or null for a handle that is not a live device context.
DeviceContext *findDeviceContext(HDC hdc);

}  // namespace qpl
