// SPDX-License-Identifier: MIT
// Helpers shared by the shape and bitmap drawing.
#pragma once

#include <cairo.h>

#include "device_context.h"

namespace qpl {

inline void setSourceColour(cairo_t *cr, COLORREF colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

// Saves the Cairo state and sets up GDI's aliased drawing; the destructor restores it.
class DrawScope {
 public:
  explicit DrawScope(cairo_t *cr) : cr_(cr) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }
  ~DrawScope() {
    cairo_new_path(cr_);
    cairo_restore(cr_);
  }
  DrawScope(const DrawScope &) = delete;
  DrawScope &operator=(const DrawScope &) = delete;

 private:
  cairo_t *cr_;
};

}  // namespace qpl
