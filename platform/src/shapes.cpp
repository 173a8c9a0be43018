// Lines and filled shapes with GDI's geometry, drawn by Cairo without anti-aliasing.
//
// Coordinates are device pixels; pixel (x, y) is the square from (x, y) to (x + 1, y + 1).
// A shape's box covers the pixels from left to right - 1 and from top to bottom - 1: its
// outline runs through the centres of the outermost pixels, and the pen straddles that
// outline.  The inside is filled up to the outline, so with the null pen a filled box
// is one pixel narrower and shorter than with a pen, as in GDI.  Pens of width 0 or 1
// draw one pixel; wider pens have round ends and joins.  Pen styles other than the null
// pen draw solid.
#include <cmath>
#include <cstdlib>

#include "device_context.h"
#include "drawing_common.h"
#include "gdi_objects.h"
#include "trace.h"

namespace qpl {
namespace {

// Paths are moved up and left by this much so that an even pen width, whose edges would
// otherwise run through pixel centres, puts its extra pixel on the top and left side,
// and so that fills whose edges run through pixel centres take the top and left pixels.
constexpr double NUDGE = 1.0 / 64;

struct Tools {
  bool pen = false;
  int penWidth = 1;
  COLORREF penColour = 0;
  bool brush = false;
  COLORREF brushColour = 0;
};

Tools toolsOf(const DeviceContext *dc) {
  Tools t;
  if (const PenSpec *p = penOf(dc->pen)) {
    t.pen = !p->isNull && p->style != PS_NULL;
    t.penWidth = p->width > 1 ? p->width : 1;
    t.penColour = p->color;
  }
  if (const BrushSpec *b = brushOf(dc->brush)) {
    t.brush = !b->isNull;
    t.brushColour = b->color;
  }
  return t;
}

// A box with left <= right and top <= bottom, as GDI orders one.
struct Box {
  double left, top, right, bottom;
};

Box normalised(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return Box{double(left), double(top), double(right), double(bottom)};
}

// The outline through the centres of the outermost pixels.
Box outlineOf(const Box &b) {
  return Box{b.left + 0.5 - NUDGE, b.top + 0.5 - NUDGE, b.right - 0.5 - NUDGE,
             b.bottom - 0.5 - NUDGE};
}

// Fills the current path with the brush and strokes it with the pen, then clears it.
void fillAndStroke(cairo_t *cr, const Tools &t) {
  if (t.brush) {
    setSourceColour(cr, t.brushColour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr);
  }
  if (t.pen) {
    setSourceColour(cr, t.penColour);
    cairo_set_line_width(cr, t.penWidth);
    bool wide = t.penWidth > 1;
    cairo_set_line_join(cr, wide ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, wide ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

void addEllipse(cairo_t *cr, double cx, double cy, double rx, double ry, bool full,
                double from = 0, double to = 0) {
  // A box one pixel wide has no extent between its pixel centres; keep the scale
  // invertible so that Cairo still draws the pen's pixels.
  rx = std::max(rx, 1e-3);
  ry = std::max(ry, 1e-3);
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (full) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, from, to);
  }
  cairo_set_matrix(cr, &saved);
}

void addRoundedBox(cairo_t *cr, const Box &o, double rx, double ry) {
  double w = o.right - o.left, h = o.bottom - o.top;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, o.left, o.top, w, h);
    return;
  }
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_new_sub_path(cr);
  // Corners clockwise on the screen from the upper right, each a quarter of the
  // corner ellipse.
  const double cxs[4] = {o.right - rx, o.right - rx, o.left + rx, o.left + rx};
  const double cys[4] = {o.top + ry, o.bottom - ry, o.bottom - ry, o.top + ry};
  for (int i = 0; i < 4; ++i) {
    cairo_set_matrix(cr, &saved);
    cairo_translate(cr, cxs[i], cys[i]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, -M_PI / 2 + i * M_PI / 2, i * M_PI / 2);
  }
  cairo_set_matrix(cr, &saved);
  cairo_close_path(cr);
}

// Pixels of a one-pixel line from (x0, y0) up to but not including (x1, y1), in runs
// along the major axis so that long straight lines make few rectangles.
void addThinLine(cairo_t *cr, int x0, int y0, int x1, int y1) {
  long long dx = std::llabs(static_cast<long long>(x1) - x0);
  long long dy = std::llabs(static_cast<long long>(y1) - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  bool xMajor = dx >= dy;
  long long steps = xMajor ? dx : dy;
  long long minor = xMajor ? dy : dx;
  long long err = steps / 2;  // midpoint decisions round half toward the start
  long long x = x0, y = y0;
  long long runX = x, runY = y, runLength = 0;
  auto flush = [&]() {
    if (runLength == 0) return;
    if (xMajor) {
      double left = sx > 0 ? runX : runX - runLength + 1;
      cairo_rectangle(cr, left, runY, runLength, 1);
    } else {
      double top = sy > 0 ? runY : runY - runLength + 1;
      cairo_rectangle(cr, runX, top, 1, runLength);
    }
    runLength = 0;
  };
  for (long long i = 0; i < steps; ++i) {
    if (runLength == 0) {
      runX = x;
      runY = y;
    }
    ++runLength;
    if (xMajor) x += sx; else y += sy;
    err -= minor;
    if (err < 0) {
      err += steps;
      flush();
      if (xMajor) y += sy; else x += sx;
    }
  }
  flush();
}

}  // namespace
}  // namespace qpl

using namespace qpl;

extern "C" QPL_API BOOL LineTo(HDC hdc, int x, int y) {
  TraceLine("LineTo").num(x).num(y);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  POINT from = dc->position;
  dc->position = POINT{x, y};
  if (!dc->cr) return TRUE;
  Tools t = toolsOf(dc);
  if (!t.pen || (from.x == x && from.y == y)) return TRUE;
  DrawScope scope(dc->cr);
  cairo_t *cr = dc->cr;
  setSourceColour(cr, t.penColour);
  if (t.penWidth <= 1) {
    addThinLine(cr, from.x, from.y, x, y);
    cairo_fill(cr);
  } else {
    cairo_move_to(cr, from.x + 0.5 - NUDGE, from.y + 0.5 - NUDGE);
    cairo_line_to(cr, x + 0.5 - NUDGE, y + 0.5 - NUDGE);
    cairo_set_line_width(cr, t.penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  return TRUE;
}

extern "C" QPL_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  TraceLine("Rectangle").num(left).num(top).num(right).num(bottom);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Tools t = toolsOf(dc);
  cairo_t *cr = dc->cr;
  DrawScope scope(cr);
  if (t.brush) {
    // Up to the outline: the box without its right column and bottom row.
    setSourceColour(cr, t.brushColour);
    cairo_rectangle(cr, b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1);
    cairo_fill(cr);
  }
  if (!t.pen) return TRUE;
  setSourceColour(cr, t.penColour);
  if (t.penWidth <= 1) {
    // The four edges of the box, one pixel each.
    double w = b.right - b.left, h = b.bottom - b.top;
    cairo_rectangle(cr, b.left, b.top, w, 1);
    cairo_rectangle(cr, b.left, b.bottom - 1, w, 1);
    cairo_rectangle(cr, b.left, b.top, 1, h);
    cairo_rectangle(cr, b.right - 1, b.top, 1, h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return TRUE;
  }
  Box o = outlineOf(b);
  cairo_rectangle(cr, o.left, o.top, o.right - o.left, o.bottom - o.top);
  Tools penOnly = t;
  penOnly.brush = false;
  fillAndStroke(cr, penOnly);
  return TRUE;
}

extern "C" QPL_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  TraceLine("Ellipse").num(left).num(top).num(right).num(bottom);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Box o = outlineOf(b);
  cairo_t *cr = dc->cr;
  DrawScope scope(cr);
  addEllipse(cr, (o.left + o.right) / 2, (o.top + o.bottom) / 2, (o.right - o.left) / 2,
             (o.bottom - o.top) / 2, true);
  fillAndStroke(cr, toolsOf(dc));
  return TRUE;
}

extern "C" QPL_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom,
                                  int cornerWidth, int cornerHeight) {
  TraceLine("RoundRect").num(left).num(top).num(right).num(bottom).num(cornerWidth)
      .num(cornerHeight);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Box o = outlineOf(b);
  cairo_t *cr = dc->cr;
  DrawScope scope(cr);
  // The corner ellipse's size is measured like the box's, so its radii are half of
  // one less than the given size.
  double rx = (std::abs(static_cast<double>(cornerWidth)) - 1) / 2;
  double ry = (std::abs(static_cast<double>(cornerHeight)) - 1) / 2;
  addRoundedBox(cr, o, rx, ry);
  fillAndStroke(cr, toolsOf(dc));
  return TRUE;
}

extern "C" QPL_API BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int x1,
                            int y1, int x2, int y2) {
  TraceLine("Pie").num(left).num(top).num(right).num(bottom).num(x1).num(y1).num(x2)
      .num(y2);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Box o = outlineOf(b);
  cairo_t *cr = dc->cr;
  DrawScope scope(cr);

  // The rays start at the box's centre.  Doubled coordinates keep the centre whole, so
  // that two points on one ray are recognised exactly.
  long long cx2 = static_cast<long long>(b.left) + static_cast<long long>(b.right);
  long long cy2 = static_cast<long long>(b.top) + static_cast<long long>(b.bottom);
  long long dx1 = 2LL * x1 - cx2, dy1 = 2LL * y1 - cy2;
  long long dx2 = 2LL * x2 - cx2, dy2 = 2LL * y2 - cy2;
  double halfW = (b.right - b.left) / 2, halfH = (b.bottom - b.top) / 2;
  // The angle on the ellipse where a ray meets it, measured in the circle that the
  // ellipse is scaled from; y grows downward, so counter-clockwise on the screen is
  // toward smaller angles.
  double from = std::atan2(dy1 / halfH, dx1 / halfW);
  double to = std::atan2(dy2 / halfH, dx2 / halfW);
  // Both points on one ray (or a point at the centre): the whole ellipse.
  bool sameRay = (dx1 * dy2 - dy1 * dx2 == 0 && dx1 * dx2 + dy1 * dy2 >= 0);
  if (sameRay) {
    to = from - 2 * M_PI;
  } else {
    while (to >= from) to -= 2 * M_PI;
  }
  double cx = (o.left + o.right) / 2, cy = (o.top + o.bottom) / 2;
  cairo_move_to(cr, cx, cy);
  addEllipse(cr, cx, cy, (o.right - o.left) / 2, (o.bottom - o.top) / 2, false, from, to);
  cairo_close_path(cr);
  fillAndStroke(cr, toolsOf(dc));
  return TRUE;
}
