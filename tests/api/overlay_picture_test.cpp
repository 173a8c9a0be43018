// SPDX-License-Identifier: MIT
// The same overlays drawn on a white 96 dpi page on both platforms: each picture's ink is
// described in a small text file (bounding box; for bitmaps also the bars along the middle
// row), which tests/compare-overlay-pictures.sh compares between the Linux layer and GDI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "quorvel.h"
#include "test_files.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;

constexpr uint32_t kWhite = 0xFFFFFF;

struct Ink {
  bool any = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};

Ink inkOf(const WhitePage &page) {
  Ink ink;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (page.pixel(x, y) == kWhite) continue;
      if (!ink.any) {
        ink = {true, x, y, x, y};
      } else {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  return ink;
}

std::string picturePath(const std::string &name) {
  const std::string folder = testing_support::outputPath("pictures");
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".txt";
}

void writeText(const std::string &path, const std::string &text) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

std::string boxLine(const Ink &ink) {
  return "box " + std::to_string(ink.left) + " " + std::to_string(ink.top) + " " +
         std::to_string(ink.right) + " " + std::to_string(ink.bottom) + "\n";
}

struct Shape {
  const char *name;
  std::function<void(HDC)> draw;
  Ink expected;  // what GDI's rules give; both platforms must come within a pixel
};

// At 96 dpi: 127 page units are 48 dots, 254 are 96, 508 are 192, 635 are 240, 762 are 288.
const Shape kShapes[] = {
    {"rect", [](HDC dc) { overlayrect(dc, 127, 127, 508, 762, 255, 0, 0, 0, 0, 0, 53); },
     {true, 48, 48, 287, 191}},
    {"circle", [](HDC dc) { overlaycircle(dc, 127, 127, 508, 762, 0, 0, 255, 27); },
     {true, 48, 48, 287, 191}},
    {"rrect", [](HDC dc) { overlayrrect(dc, 127, 127, 508, 762, 80, 120, 0, 128, 0, 53); },
     {true, 48, 48, 287, 191}},
    {"pie-upper-half",
     [](HDC dc) { overlaypie(dc, 127, 127, 635, 762, 255, 255, 0, 0, 1800, 0, 0, 0, 27); },
     {true, 48, 48, 287, 144}},
    {"line", [](HDC dc) { overlayline(dc, 127, 127, 508, 762, 0, 0, 0, 53); },
     {true, 47, 47, 288, 192}},
};

TEST(OverlayPictures, ShapesInkTheirBoxes) {
  for (const Shape &s : kShapes) {
    WhitePage page(336, 288);
    ASSERT_NE(page.dc(), nullptr);
    s.draw(page.dc());
    const Ink ink = inkOf(page);
    ASSERT_TRUE(ink.any) << s.name;
    EXPECT_NEAR(ink.left, s.expected.left, 1) << s.name;
    EXPECT_NEAR(ink.top, s.expected.top, 1) << s.name;
    EXPECT_NEAR(ink.right, s.expected.right, 1) << s.name;
    EXPECT_NEAR(ink.bottom, s.expected.bottom, 1) << s.name;
    writeText(picturePath(s.name), boxLine(ink));
  }
}

TEST(OverlayPictures, RectangleEdgesLieOnTheBoxPixels) {
  WhitePage page(336, 288);
  // Rectangle(48, 96, 288, 192) with a one-dot pen.  The overlay sets GM_ADVANCED, in which
  // GDI includes the right and bottom edges: the outline takes columns 48 and 288 and rows
  // 96 and 192, the fill the inside.
  overlayrect(page.dc(), 254, 127, 508, 762, 255, 0, 0, 0, 0, 0, 27);
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {47, 150, kWhite},   {48, 150, 0},        {49, 150, 0xFF0000}, {287, 150, 0xFF0000},
      {288, 150, 0},       {289, 150, kWhite},  {150, 95, kWhite},   {150, 96, 0},
      {150, 97, 0xFF0000}, {150, 191, 0xFF0000}, {150, 192, 0},      {150, 193, kWhite},
  };
  for (const Probe &p : probes)
    EXPECT_EQ(page.pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// Bars of 1 to 4 pixels, like a barcode's modules; 96 x 30 pixels.
bool barAt(int x) {
  static const char pattern[] = "101100111000111100001011001110001111000010110011100011110000";
  return x >= 8 && x < 8 + 60 && pattern[x - 8] == '1';
}

std::string barsAlongRow(const WhitePage &page, const Ink &ink, int y) {
  std::string bars;
  for (int x = ink.left; x <= ink.right; ++x) bars += page.pixel(x, y) == kWhite ? '0' : '1';
  return bars;
}

TEST(OverlayPictures, BitmapBarsScaleByWholePixels) {
  const std::string file = testing_support::outputPath("picture-bars.bmp");
  testing_support::writeFile(
      file, testing_support::makeMonoBmp(96, 30, [](int x, int) { return barAt(x); }));
  WhitePage page(336, 288);
  // 508 page units are 192 dots (twice 96), 159 are 60 (twice 30).
  overlaybmp(page.dc(), 127, 127, 127 + 159, 127 + 508, file.c_str());
  const Ink ink = inkOf(page);
  ASSERT_TRUE(ink.any);
  int first = 96, last = -1;
  for (int x = 0; x < 96; ++x)
    if (barAt(x)) {
      first = std::min(first, x);
      last = x;
    }
  EXPECT_EQ(ink.left, 48 + 2 * first);
  EXPECT_EQ(ink.right, 48 + 2 * last + 1);
  EXPECT_EQ(ink.top, 48);
  EXPECT_EQ(ink.bottom, 48 + 59);
  const std::string bars = barsAlongRow(page, ink, 48 + 30);
  std::string expected;
  for (int x = first; x <= last; ++x) expected += barAt(x) ? "11" : "00";
  EXPECT_EQ(bars, expected);
  writeText(picturePath("bitmap-bars"), boxLine(ink) + "bars " + bars + "\n");
}

TEST(OverlayPictures, BitmapRowsAreReadFromTheFilesPixelOffset) {
  // An all-black 16 x 4 picture whose rows start 8 bytes after the palette, the gap white:
  // rows read from the usual offset 62 would leave the lower half of the box white.
  std::vector<unsigned char> bytes =
      testing_support::makeMonoBmp(16, 4, [](int, int) { return true; });
  bytes.insert(bytes.begin() + 62, 8, 0);
  testing_support::putU32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  testing_support::putU32(bytes, 10, 70);
  const std::string file = testing_support::outputPath("picture-offset.bmp");
  testing_support::writeFile(file, bytes);
  WhitePage page(200, 200);
  overlaybmp(page.dc(), 127, 127, 127 + 254, 127 + 254, file.c_str());  // 96 x 96 dots at 48
  const Ink ink = inkOf(page);
  ASSERT_TRUE(ink.any);
  EXPECT_EQ(ink.left, 48);
  EXPECT_EQ(ink.top, 48);
  EXPECT_EQ(ink.right, 143);
  EXPECT_EQ(ink.bottom, 143);
  int white = 0;
  for (int y = 48; y < 144; ++y)
    for (int x = 48; x < 144; ++x)
      if (page.pixel(x, y) != 0) ++white;
  EXPECT_EQ(white, 0);
}

TEST(OverlayPictures, BarcodeFileBarsOnThePage) {
  const std::string file = testing_support::outputPath("picture-ean.bmp");
  if (barcode01("490123456789", 1, 40, 5, file.c_str()) != 4)
    GTEST_SKIP() << "barcode01 does not write the EAN-13 picture in this build";
  WhitePage page(400, 200);
  // 136 x 45 pixels stretched to 272 x 90: 720 page units give 272 dots, 239 give 90.
  overlaybmp(page.dc(), 100, 100, 100 + 239, 100 + 720, file.c_str());
  const Ink ink = inkOf(page);
  ASSERT_TRUE(ink.any);
  const std::string bars = barsAlongRow(page, ink, ink.top + 20);
  EXPECT_EQ(bars.size(), 190u);  // 95 modules of two dots from the first bar to the last
  writeText(picturePath("bitmap-ean13"), boxLine(ink) + "bars " + bars + "\n");
}

}  // namespace
