// SPDX-License-Identifier: MIT
#include "overlay/page_units.h"

namespace quorvel {
namespace {

// The product is formed in 32 bits (wrapping like the machine's multiply), the quotient
// truncated toward zero by C++'s integer division.
int scaled(int value, int resolution, int divisor) {
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(value) *
                                               static_cast<uint32_t>(resolution));
  return static_cast<int>(product / divisor);
}

}  // namespace

int pageToDevice(int value, int resolution) { return scaled(value, resolution, 254); }
int fineToDevice(int value, int resolution) { return scaled(value, resolution, 2540); }
int pointToDevice(int value, int resolution) { return scaled(value, resolution, 720); }

COLORREF packColour(int red, int green, int blue) {
  return static_cast<COLORREF>((static_cast<uint32_t>(red) & 0xFFu) |
                               ((static_cast<uint32_t>(green) & 0xFFu) << 8) |
                               ((static_cast<uint32_t>(blue) & 0xFFu) << 16));
}

}  // namespace quorvel
