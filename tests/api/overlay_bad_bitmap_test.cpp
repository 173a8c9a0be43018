// SPDX-License-Identifier: MIT
// Bitmap files whose headers promise more than the file holds are not drawn at all, on the
// Linux layer and on GDI alike; nothing crashes and the page stays white.
#include <gtest/gtest.h>

#include <string>

#include "bmp_builder.h"
#include "quorvel.h"
#include "test_files.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;

TEST(BadBitmapFiles, DrawNothingAndLeaveThePageWhite) {
  for (const auto &bad : testing_support::badBitmapFiles()) {
    const std::string path = testing_support::outputPath(std::string("bad-") + bad.name + ".bmp");
    testing_support::writeFile(path, bad.bytes);
    WhitePage page(120, 80);
    ASSERT_NE(page.dc(), nullptr);
    overlaybmp(page.dc(), 0, 0, 200, 300, path.c_str());
    EXPECT_TRUE(page.isWhite()) << bad.name;
    EXPECT_EQ(GetStretchBltMode(page.dc()), COLORONCOLOR) << bad.name;
  }
}

TEST(BadBitmapFiles, TheGoodFileTheyComeFromIsDrawn) {
  // The bad files each spoil one field of this picture; it is drawn, so their refusal is
  // down to the spoiled field.
  const std::string path = testing_support::outputPath("bad-source-good.bmp");
  testing_support::writeFile(
      path, testing_support::makeMonoBmp(64, 16, [](int x, int) { return (x / 4) % 2 == 0; }));
  WhitePage page(120, 80);
  overlaybmp(page.dc(), 0, 0, 200, 300, path.c_str());
  EXPECT_FALSE(page.isWhite());
  EXPECT_EQ(page.pixel(0, 0), 0u);
  EXPECT_EQ(page.pixel(10, 0), 0xFFFFFFu);
}

}  // namespace

namespace {

TEST(BadBitmapFiles, AFolderNameDrawsNothing) {
  // A folder opens as a stream on some systems and then reports an absurd size.
  WhitePage page(60, 40);
  const std::string folder = testing_support::outputPath("");
  overlaybmp(page.dc(), 0, 0, 100, 100, folder.c_str());
  overlaybmp(page.dc(), 0, 0, 100, 100, ".");
  EXPECT_TRUE(page.isWhite());
  EXPECT_EQ(GetStretchBltMode(page.dc()), COLORONCOLOR);
}

}  // namespace
