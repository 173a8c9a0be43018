// SPDX-License-Identifier: MIT
// A null text draws nothing, on the Linux layer and on GDI alike; the font made for the call
// is still released, and the overlay's settings are left as for any text.
#include <gtest/gtest.h>

#include "quorvel.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;

TEST(NullText, DrawsNothingAndReleasesTheFont) {
  WhitePage page(200, 80);
  HGDIOBJ font = GetCurrentObject(page.dc(), OBJ_FONT);
  EXPECT_NE(overlaytext(page.dc(), 10, 10, nullptr, 0, 0, 0, "MS Gothic", 12, 0, 0, 1, 0, 1, 1,
                        0, 0),
            0)
      << "the call's font was deleted";
  overlaytextu(page.dc(), 10, 10, nullptr, 0, 0, 0, "MS Gothic", 12, 0, 0, 0, 1, 1, 1, 0, 0);
  EXPECT_TRUE(page.isWhite());
  EXPECT_EQ(GetCurrentObject(page.dc(), OBJ_FONT), font);
  EXPECT_EQ(GetBkMode(page.dc()), TRANSPARENT);
  // The same device context still draws text afterwards.
  overlaytext(page.dc(), 10, 10, "A", 0, 0, 0, "MS Gothic", 12, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(page.isWhite());
}

}  // namespace
