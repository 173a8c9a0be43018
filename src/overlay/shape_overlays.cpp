// SPDX-License-Identifier: MIT
// Lines, ellipse outlines, rounded rectangles, filled rectangles and pies at page
// positions.  Each call creates its pen (and brush), selects them, draws once, selects
// back what was there and deletes what it created; the order of these steps is part of
// what the caller sees and is kept explicit.
#include <cmath>

#include "overlay/overlay_setup.h"
#include "overlay/page_units.h"
#include "quorvel.h"

namespace quorvel {
namespace {

// Truncation toward zero into 32 bits; values beyond the range saturate.
int truncToInt(double value) {
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// The point where the ray at angle (tenths of a degree, counter-clockwise from 3 o'clock
// on the page) leaves a circle of the given radial length around the centre, in device
// pixels.  The operations and the value of pi are fixed so that every build agrees.
POINT radialPoint(int angle, int centreX, int centreY, int length, int rx, int ry) {
  const double theta = (static_cast<double>(angle) * 3.14159265358979) / 1800;
  const double cx = centreX, cy = centreY, l = length, dx = rx, dy = ry;
  POINT p;
  p.x = truncToInt(((cx + std::cos(theta) * l) * dx) / 254.0);
  p.y = truncToInt(((cy - std::sin(theta) * l) * dy) / 254.0);
  return p;
}

// The pen of every shape overlay: solid, its width in hundredths of a millimetre at the
// horizontal resolution.
HPEN createOverlayPen(int rx, int penWidth, int red, int green, int blue) {
  return CreatePen(PS_SOLID, fineToDevice(penWidth, rx), packColour(red, green, blue));
}

}  // namespace
}  // namespace quorvel

using quorvel::createOverlayPen;
using quorvel::fineToDevice;
using quorvel::overlaySetup;
using quorvel::packColour;
using quorvel::pageToDevice;

extern "C" QUORVEL_API int QUORVEL_CALL overlayline(HDC hdc, int startY, int startX, int endY,
                                                    int endX, int red, int green, int blue,
                                                    int penWidth) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  HPEN pen = createOverlayPen(rx, penWidth, red, green, blue);
  HGDIOBJ previousPen = SelectObject(hdc, pen);

  MoveToEx(hdc, pageToDevice(startX, rx), pageToDevice(startY, ry), nullptr);
  LineTo(hdc, pageToDevice(endX, rx), pageToDevice(endY, ry));

  SelectObject(hdc, previousPen);
  return DeleteObject(pen);
}

extern "C" QUORVEL_API int QUORVEL_CALL overlaycircle(HDC hdc, int top, int left, int bottom,
                                                      int right, int red, int green, int blue,
                                                      int penWidth) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  // The null brush stays selected afterwards: the caller's brush is not kept.
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HPEN pen = createOverlayPen(rx, penWidth, red, green, blue);
  HGDIOBJ previousPen = SelectObject(hdc, pen);

  Ellipse(hdc, pageToDevice(left, rx), pageToDevice(top, ry), pageToDevice(right, rx),
          pageToDevice(bottom, ry));

  SelectObject(hdc, previousPen);
  return DeleteObject(pen);
}

extern "C" QUORVEL_API int QUORVEL_CALL overlayrrect(HDC hdc, int top, int left, int bottom,
                                                     int right, int cornerHeight,
                                                     int cornerWidth, int red, int green,
                                                     int blue, int penWidth) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  HPEN pen = createOverlayPen(rx, penWidth, red, green, blue);
  HGDIOBJ previousPen = SelectObject(hdc, pen);

  RoundRect(hdc, pageToDevice(left, rx), pageToDevice(top, ry), pageToDevice(right, rx),
            pageToDevice(bottom, ry), pageToDevice(cornerWidth, rx),
            pageToDevice(cornerHeight, ry));

  SelectObject(hdc, previousPen);
  return DeleteObject(pen);
}

extern "C" QUORVEL_API int QUORVEL_CALL overlayrect(HDC hdc, int top, int left, int bottom,
                                                    int right, int fillRed, int fillGreen,
                                                    int fillBlue, int penRed, int penGreen,
                                                    int penBlue, int penWidth) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  HBRUSH brush = CreateSolidBrush(packColour(fillRed, fillGreen, fillBlue));
  HGDIOBJ previousBrush = SelectObject(hdc, brush);
  HPEN pen = createOverlayPen(rx, penWidth, penRed, penGreen, penBlue);
  HGDIOBJ previousPen = SelectObject(hdc, pen);

  Rectangle(hdc, pageToDevice(left, rx), pageToDevice(top, ry), pageToDevice(right, rx),
            pageToDevice(bottom, ry));

  SelectObject(hdc, previousPen);
  SelectObject(hdc, previousBrush);
  DeleteObject(brush);
  return DeleteObject(pen);
}

extern "C" QUORVEL_API int QUORVEL_CALL overlaypie(HDC hdc, int top, int left, int bottom,
                                                   int right, int fillRed, int fillGreen,
                                                   int fillBlue, int startAngle, int endAngle,
                                                   int penRed, int penGreen, int penBlue,
                                                   int penWidth) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  HBRUSH brush = CreateSolidBrush(packColour(fillRed, fillGreen, fillBlue));
  HGDIOBJ previousBrush = SelectObject(hdc, brush);
  HPEN pen = createOverlayPen(rx, penWidth, penRed, penGreen, penBlue);
  HGDIOBJ previousPen = SelectObject(hdc, pen);

  // The rays run from the box's centre past its edge: the radial length is the larger
  // side plus one, the centre is taken in page units before any conversion.
  const int width = quorvel::wrapSub(right, left);
  const int height = quorvel::wrapSub(bottom, top);
  const int length = width < height ? quorvel::wrapAdd(height, 1) : quorvel::wrapAdd(width, 1);
  const int centreX = quorvel::wrapAdd(left, right) / 2;
  const int centreY = quorvel::wrapAdd(top, bottom) / 2;
  const POINT start = quorvel::radialPoint(startAngle, centreX, centreY, length, rx, ry);
  const POINT end = quorvel::radialPoint(endAngle, centreX, centreY, length, rx, ry);

  Pie(hdc, pageToDevice(left, rx), pageToDevice(top, ry), pageToDevice(right, rx),
      pageToDevice(bottom, ry), start.x, start.y, end.x, end.y);

  SelectObject(hdc, previousPen);
  SelectObject(hdc, previousBrush);
  DeleteObject(brush);
  return DeleteObject(pen);
}
