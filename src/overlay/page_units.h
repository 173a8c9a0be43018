// SPDX-License-Identifier: MIT
// Page units and colours of the overlays: positions in tenths of a millimetre, pen widths
// and spacing in hundredths of a millimetre, font sizes in tenths of a point, each turned
// into device pixels by a resolution in dots per inch.
#pragma once

#include <cstdint>

#include "frame/platform_api.h"

namespace quorvel {

// value x resolution as a 32-bit product, then divided, truncating toward zero.
int pageToDevice(int value, int resolution);   // / 254
int fineToDevice(int value, int resolution);   // / 2540
int pointToDevice(int value, int resolution);  // / 720

// The low 8 bits of each component: red in bits 0-7, green 8-15, blue 16-23.
COLORREF packColour(int red, int green, int blue);

// 32-bit signed sum and difference with two's-complement wrap-around, as the product in
// the conversions: arguments far outside any page give a defined (if meaningless) value.
inline int wrapAdd(int a, int b) {
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}
inline int wrapSub(int a, int b) {
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

}  // namespace quorvel
