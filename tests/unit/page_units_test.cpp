// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "overlay/page_units.h"

namespace {

using quorvel::fineToDevice;
using quorvel::packColour;
using quorvel::pageToDevice;
using quorvel::pointToDevice;

// One call and its result. The function pointer lets a single table cover the three converters,
// which share the signature (value, resolution).
struct Conversion {
  const char *what;
  int (*convert)(int, int);
  int value;
  int resolution;
  int expected;
};

// The expected values are value x resolution divided by 254 for pageToDevice, 2540 for
// fineToDevice and 720 for pointToDevice, with the fraction dropped. Width 450 at 600 dpi shows
// that nothing is rounded: 270000 / 254 is 1062.99 and gives 1062. The largest value has the
// product 2,147,483,400, just below INT_MAX.
const Conversion kConversions[] = {
    {"100 page units at 600 dpi (236.2)", pageToDevice, 100, 600, 236},
    {"negative values move toward zero", pageToDevice, -100, 600, -236},
    {"one inch", pageToDevice, 254, 600, 600},
    {"1 page unit at 600 dpi (2.36)", pageToDevice, 1, 600, 2},
    {"1 page unit at 300 dpi", pageToDevice, 1, 300, 1},
    {"vertical 100 at 1200 dpi", pageToDevice, 100, 1200, 472},
    {"200 page units at 600 dpi", pageToDevice, 200, 600, 472},
    {"-200 page units at 600 dpi", pageToDevice, -200, 600, -472},
    {"box width 450 at 600 dpi", pageToDevice, 450, 600, 1062},
    {"resolution 0 gives 0", pageToDevice, 12345, 0, 0},
    {"largest value inside 32 bits at 600 dpi", pageToDevice, 3579139, 600, 8454659},
    {"pen 0.3 mm at 600 dpi (7.09)", fineToDevice, 30, 600, 7},
    {"pen below 2540/600 gives 0", fineToDevice, 4, 600, 0},
    {"char extra 33 at 600 dpi", fineToDevice, 33, 600, 7},
    {"negative spacing", fineToDevice, -33, 600, -7},
    {"font 10.5 pt at 1200 dpi", pointToDevice, 105, 1200, 175},
    {"font 10.5 pt at 600 dpi (87.5)", pointToDevice, 105, 600, 87},
    {"negative font height", pointToDevice, -105, 600, -87},
    {"font width 5.5 pt at 600 dpi", pointToDevice, 55, 600, 45},
};

TEST(PageUnits, ConvertByProductThenTruncatedQuotient) {
  // All rows run in one test, so the streamed text is what tells which conversion failed.
  for (const Conversion &c : kConversions)
    EXPECT_EQ(c.convert(c.value, c.resolution), c.expected) << c.what;
}

TEST(PageUnits, ProductBeyond32BitsWrapsLikeThe32BitMultiply) {
  // 3,579,140 x 600 = 2,147,484,000 wraps to -2,147,483,296; outside what callers may pass,
  // but defined and the same on every build.
  EXPECT_EQ(pageToDevice(3579140, 600), -2147483296 / 254);
}

struct Colour {
  int red, green, blue;
  COLORREF expected;
};

// COLORREF holds red in the lowest byte, then green, then blue. In the first row 300 is 0x12C and
// keeps 2C, 256 keeps 00 and -1 keeps FF, which makes 0x00FF002C.
const Colour kColours[] = {
    {300, 256, -1, 0x00FF002Cu},
    {0x1FF, 0x2FE, 0x3FD, 0x00FDFEFFu},
    {255, 0, 0, 0x000000FFu},
    {0, 255, 0, 0x0000FF00u},
    {0, 0, 255, 0x00FF0000u},
    {-1, -1, -1, 0x00FFFFFFu},
    {0, 0, 0, 0u},
    {0x12, 0x34, 0x56, 0x00563412u},
};

// Each component has to be masked before it is shifted into place: otherwise bit 8 of a red of 300
// would spill into green, and the sign bits of -1 would reach the top byte.
TEST(PageUnits, ColourKeepsTheLowEightBitsOfEachComponent) {
  for (const Colour &c : kColours)
    EXPECT_EQ(packColour(c.red, c.green, c.blue), c.expected)
        << c.red << "," << c.green << "," << c.blue;
}

}  // namespace
