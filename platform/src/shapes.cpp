// SPDX-License-Identifier: MIT
// Lines and filled shapes with GDI's geometry, drawn by Cairo without anti-aliasing.
//
// Coordinates are device pixels; pixel (x, y) is the square from (x, y) to (x + 1, y + 1).
// A shape's box covers the pixels from left to right - 1 and from top to bottom - 1 (in
// the advanced graphics mode a Rectangle also covers its right column and bottom row, as
// in GDI).  The outline runs through the centres of the outermost pixels and the pen
// straddles it; the brush fills the box's shape.  With the null pen a Rectangle's fill
// leaves out the right column and the bottom row, as in GDI.  Pens of width 0 or 1 draw
// one pixel; wider pens have round ends and joins.  Pen styles other than the null pen
// draw solid.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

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
  if (const LogicalPen *p = penOf(dc->pen)) {
    t.pen = !p->isNull && p->style != PS_NULL;
    t.penWidth = p->width > 1 ? p->width : 1;
    t.penColour = p->color;
  }
  if (const LogicalBrush *b = brushOf(dc->brush)) {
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

// The box's own edges, for the fill.
Box edgesOf(const Box &b) {
  return Box{b.left - NUDGE, b.top - NUDGE, b.right - NUDGE, b.bottom - NUDGE};
}

// Builds a shape's path inside the given box (edges or outline).
// inset is 0 for the edges and 0.5 for the outline: sizes given like the box's (corner
// ellipses) shrink by that much on each side.
using ShapePath = void (*)(cairo_t *cr, const Box &box, double inset, const void *extra);

// Fills the shape drawn in the box's edges with the brush, then strokes the same shape
// drawn through the outline with the pen.
void fillAndStroke(cairo_t *cr, const Tools &t, const Box &b, ShapePath path,
                   const void *extra) {
  if (t.brush) {
    path(cr, edgesOf(b), 0, extra);
    setSourceColour(cr, t.brushColour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }
  if (t.pen) {
    path(cr, outlineOf(b), 0.5, extra);
    setSourceColour(cr, t.penColour);
    cairo_set_line_width(cr, t.penWidth);
    bool wide = t.penWidth > 1;
    cairo_set_line_join(cr, wide ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, wide ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

// A box one pixel wide or high has no extent between its pixel centres: it is drawn as
// the pixels it covers, in the pen's colour (or the brush's without a pen).
bool drawThinBox(cairo_t *cr, const Tools &t, const Box &b) {
  if (b.right - b.left > 1 && b.bottom - b.top > 1) return false;
  if (!t.pen && !t.brush) return true;
  setSourceColour(cr, t.pen ? t.penColour : t.brushColour);
  if (t.pen && t.penWidth > 1) {
    Box o = outlineOf(b);
    cairo_move_to(cr, o.left, o.top);
    cairo_line_to(cr, o.right, o.bottom);
    cairo_set_line_width(cr, t.penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_fill(cr);
  }
  return true;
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

// Pixels of a one-pixel line from (x0, y0) up to but not including (x1, y1), within
// columns [0, limitX) and rows [0, limitY), in runs along the major axis so that long
// straight lines make few rectangles.  Step i of n along the major axis moves the minor
// coordinate ceil((i * minor - n / 2) / n) times (midpoint decisions, half toward the
// start); working that out for each step lets the line skip what lies off the page.
void addThinLine(cairo_t *cr, int x0, int y0, int x1, int y1, long long limitX,
                 long long limitY) {
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = std::llabs(static_cast<long long>(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const long long steps = xMajor ? dx : dy;
  const long long minor = xMajor ? dy : dx;
  const long long majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  const int majorSign = xMajor ? sx : sy, minorSign = xMajor ? sy : sx;
  const long long majorLimit = xMajor ? limitX : limitY;
  const long long minorLimit = xMajor ? limitY : limitX;
  // The steps whose major coordinate lies on the page.
  long long first, last;  // inclusive
  if (majorSign > 0) {
    first = std::max(0LL, -majorStart);
    last = std::min(steps - 1, majorLimit - 1 - majorStart);
  } else {
    first = std::max(0LL, majorStart - (majorLimit - 1));
    last = std::min(steps - 1, majorStart);
  }
  auto minorAt = [&](long long i) {
    __int128 a = __int128(i) * minor - steps / 2;
    return a > 0 ? static_cast<long long>((a + steps - 1) / steps) : 0LL;
  };
  long long runMajor = 0, runMinor = 0, runLength = 0;
  auto flush = [&]() {
    if (runLength == 0) return;
    long long low = majorSign > 0 ? runMajor : runMajor - runLength + 1;
    if (xMajor) cairo_rectangle(cr, double(low), double(runMinor), double(runLength), 1);
    else cairo_rectangle(cr, double(runMinor), double(low), 1, double(runLength));
    runLength = 0;
  };
  for (long long i = first; i <= last; ++i) {
    long long major = majorStart + majorSign * i;
    long long minorPos = minorStart + minorSign * minorAt(i);
    if (minorPos < 0 || minorPos >= minorLimit) {
      flush();
      continue;
    }
    if (runLength > 0 && minorPos != runMinor) flush();
    if (runLength == 0) {
      runMajor = major;
      runMinor = minorPos;
    }
    ++runLength;
  }
  flush();
}

// Cuts the segment to the rectangle [lo, hi] on both axes (Liang and Barsky); false when
// nothing of it lies inside.
bool clipSegment(double &x0, double &y0, double &x1, double &y1, double loX, double loY,
                 double hiX, double hiY) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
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
  // A line to where it starts draws nothing with a thin pen, a dot with a wide one.
  if (!t.pen || (t.penWidth <= 1 && from.x == x && from.y == y)) return TRUE;
  DrawScope scope(dc->cr);
  cairo_t *cr = dc->cr;
  setSourceColour(cr, t.penColour);
  // Pixel by pixel on a page in memory; on a printer's page a one-pixel stroke.  Either
  // way only what lies on (or next to) the page is drawn.
  const long long limitX = dc->width > 0 ? dc->width : 1 << 16;
  const long long limitY = dc->height > 0 ? dc->height : 1 << 16;
  if (t.penWidth <= 1 &&
      cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
    addThinLine(cr, from.x, from.y, x, y, limitX, limitY);
    cairo_fill(cr);
    return TRUE;
  }
  // Generous bounds: a printer's page may show a little beyond its printable area.
  const double spanX = std::max<long long>(limitX, dc->physicalWidth) + t.penWidth + 2.0;
  const double spanY = std::max<long long>(limitY, dc->physicalHeight) + t.penWidth + 2.0;
  double ax = from.x + 0.5 - NUDGE, ay = from.y + 0.5 - NUDGE;
  double bx = x + 0.5 - NUDGE, by = y + 0.5 - NUDGE;
  if (!clipSegment(ax, ay, bx, by, -spanX, -spanY, 2 * spanX, 2 * spanY)) return TRUE;
  cairo_move_to(cr, ax, ay);
  cairo_line_to(cr, bx, by);
  cairo_set_line_width(cr, t.penWidth);
  cairo_set_line_cap(cr, t.penWidth > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
  return TRUE;
}

namespace qpl {
namespace {

void drawRectangle(DeviceContext *dc, int left, int top, int right, int bottom) {
  Box b = normalised(left, top, right, bottom);
  if (dc->graphicsMode == GM_ADVANCED) {
    b.right += 1;
    b.bottom += 1;
  }
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return;
  Tools t = toolsOf(dc);
  cairo_t *cr = dc->cr;
  DrawScope scope(cr);
  if (t.brush) {
    // Up to the outline: the box without its right column and bottom row.
    setSourceColour(cr, t.brushColour);
    cairo_rectangle(cr, b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1);
    cairo_fill(cr);
  }
  if (!t.pen) return;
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
    return;
  }
  if (drawThinBox(cr, t, b)) return;
  Tools penOnly = t;
  penOnly.brush = false;
  fillAndStroke(cr, penOnly, b,
                [](cairo_t *c, const Box &o, double, const void *) {
                  cairo_rectangle(c, o.left, o.top, o.right - o.left, o.bottom - o.top);
                },
                nullptr);
}

void ellipsePath(cairo_t *cr, const Box &o, double, const void *) {
  addEllipse(cr, (o.left + o.right) / 2, (o.top + o.bottom) / 2, (o.right - o.left) / 2,
             (o.bottom - o.top) / 2, true);
}

struct Corner {
  double width, height;
};

void roundedPath(cairo_t *cr, const Box &o, double inset, const void *extra) {
  const Corner *c = static_cast<const Corner *>(extra);
  addRoundedBox(cr, o, c->width / 2 - inset, c->height / 2 - inset);
}

struct Wedge {
  double apexX, apexY, from, to;
};

void wedgePath(cairo_t *cr, const Box &o, double, const void *extra) {
  const Wedge *w = static_cast<const Wedge *>(extra);
  cairo_move_to(cr, w->apexX, w->apexY);
  addEllipse(cr, (o.left + o.right) / 2, (o.top + o.bottom) / 2, (o.right - o.left) / 2,
             (o.bottom - o.top) / 2, false, w->from, w->to);
  cairo_close_path(cr);
}

}  // namespace
}  // namespace qpl

extern "C" QPL_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  TraceLine("Rectangle").num(left).num(top).num(right).num(bottom);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (dc->cr) drawRectangle(dc, left, top, right, bottom);
  return TRUE;
}

extern "C" QPL_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  TraceLine("Ellipse").num(left).num(top).num(right).num(bottom);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Tools t = toolsOf(dc);
  DrawScope scope(dc->cr);
  if (!drawThinBox(dc->cr, t, b)) fillAndStroke(dc->cr, t, b, ellipsePath, nullptr);
  return TRUE;
}

extern "C" QPL_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom,
                                  int cornerWidth, int cornerHeight) {
  TraceLine("RoundRect").num(left).num(top).num(right).num(bottom).num(cornerWidth)
      .num(cornerHeight);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  if (!dc->cr) return TRUE;
  if (cornerWidth == 0 || cornerHeight == 0) {
    // No rounding: the rectangle, with its rules.
    drawRectangle(dc, left, top, right, bottom);
    return TRUE;
  }
  Box b = normalised(left, top, right, bottom);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return TRUE;
  Tools t = toolsOf(dc);
  DrawScope scope(dc->cr);
  Corner corner{std::abs(double(cornerWidth)), std::abs(double(cornerHeight))};
  if (!drawThinBox(dc->cr, t, b)) fillAndStroke(dc->cr, t, b, roundedPath, &corner);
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
  Tools t = toolsOf(dc);
  DrawScope scope(dc->cr);
  if (drawThinBox(dc->cr, t, b)) return TRUE;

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
  Wedge w;
  w.from = std::atan2(dy1 / halfH, dx1 / halfW);
  w.to = std::atan2(dy2 / halfH, dx2 / halfW);
  // Both points on one ray (or a point at the centre): the whole ellipse.
  bool sameRay = (__int128(dx1) * dy2 - __int128(dy1) * dx2 == 0 &&
                  __int128(dx1) * dx2 + __int128(dy1) * dy2 >= 0);
  if (sameRay) {
    w.to = w.from - 2 * M_PI;
  } else {
    while (w.to >= w.from) w.to -= 2 * M_PI;
  }
  // The apex is the centre pixel of the box (rounded down to whole pixels).
  w.apexX = std::floor(cx2 / 2.0) + 0.5 - NUDGE;
  w.apexY = std::floor(cy2 / 2.0) + 0.5 - NUDGE;
  fillAndStroke(dc->cr, t, b, wedgePath, &w);
  return TRUE;
}
