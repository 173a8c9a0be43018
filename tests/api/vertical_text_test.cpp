// SPDX-License-Identifier: MIT
// Vertical writing as GDI does it: a face name with "@" before it and escapement and
// orientation 2700 turn the line to run down the page; kanji, kana and other full-width
// characters stand upright one below the other (the long vowel mark, the ideographic comma
// and full stop and small kana in their vertical forms), while Latin letters and digits
// lie along the line, turned by 90 degrees.  Recorded from GDI under Wine: each character
// of 東京ー、Ag1。一Ａあっ drawn alone where the whole line puts it, the line's top edge at
// x = 150 and its start at y = 20, with the ink's bounding box.  The test runs on both
// platforms: under Wine it checks the recording against GDI, on Linux the layer against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "white_page.h"

namespace {

using testing_support::WhitePage;

const WCHAR kLine[] = {0x6771, 0x4EAC, 0x30FC, 0x3001, 'A', 'g', '1', 0x3002, 0x4E00, 0xFF21, 0x3042, 0x3063, 0};
constexpr int kLength = 12;

struct RecordedCharacter {
  int height;  // CreateFontA's height
  WCHAR character;
  int along;                      // GetTextExtentPoint32W of the characters before it
  int left, top, right, bottom;   // its ink, inclusive
  int tolerance;                  // pixels on each edge
};

const RecordedCharacter kRecorded[] = {
    {40, 0x6771, 0, 115, 20, 147, 53, 1},
    {40, 0x4EAC, 38, 115, 58, 146, 90, 1},
    {40, 0x30FC, 76, 130, 98, 132, 127, 1},
    {40, 0x3001, 114, 139, 134, 147, 143, 1},
    {40, 0x0041, 152, 119, 172, 144, 188, 1},
    {40, 0x0067, 171, 113, 191, 136, 205, 1},
    {40, 0x0031, 190, 119, 213, 144, 220, 1},
    {40, 0x3002, 209, 138, 229, 148, 238, 1},
    {40, 0x4E00, 247, 116, 282, 146, 284, 1},
    {40, 0xFF21, 285, 119, 308, 143, 333, 1},
    {40, 0x3042, 323, 116, 345, 145, 375, 1},
    {40, 0x3063, 361, 123, 389, 145, 406, 1},
    {-30, 0x6771, 0, 121, 20, 148, 46, 1},
    {-30, 0x4EAC, 30, 122, 50, 147, 76, 1},
    {-30, 0x30FC, 60, 133, 81, 136, 105, 1},
    {-30, 0x3001, 90, 141, 111, 148, 117, 2},
    {-30, 0x0041, 120, 126, 139, 146, 153, 1},
    {-30, 0x0067, 135, 121, 155, 139, 166, 1},
    {-30, 0x0031, 150, 126, 172, 146, 178, 1},
    {-30, 0x3002, 165, 140, 185, 148, 192, 1},
    {-30, 0x4E00, 195, 122, 227, 147, 228, 1},
    {-30, 0xFF21, 225, 125, 247, 144, 267, 1},
    {-30, 0x3042, 255, 123, 276, 146, 300, 1},
    {-30, 0x3063, 285, 128, 312, 146, 325, 1},
    {57, 0x6771, 0, 100, 21, 146, 68, 1},
    {57, 0x4EAC, 54, 100, 75, 145, 121, 1},
    {57, 0x30FC, 108, 121, 131, 125, 173, 1},
    {57, 0x3001, 162, 135, 183, 146, 196, 1},
    {57, 0x0041, 216, 106, 236, 142, 260, 1},
    {57, 0x0067, 243, 98, 264, 131, 284, 1},
    {57, 0x0031, 270, 106, 295, 142, 305, 1},
    {57, 0x3002, 297, 133, 318, 147, 331, 1},
    {57, 0x4E00, 351, 101, 392, 145, 395, 1},
    {57, 0xFF21, 405, 106, 430, 140, 466, 1},
    {57, 0x3042, 459, 102, 482, 143, 525, 1},
    {57, 0x3063, 513, 111, 546, 143, 570, 1},
};

struct RecordedLength {
  int height, length;
};
const RecordedLength kLengths[] = {{40, 399}, {-30, 315}, {57, 567}};

HFONT verticalFont(int height) {
  return CreateFontA(height, 0, 2700, 2700, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                     FIXED_PITCH | FF_MODERN, "@MS Gothic");
}

class VerticalCharacter : public ::testing::TestWithParam<RecordedCharacter> {};

TEST_P(VerticalCharacter, StandsOrLiesWhereGdiDrawsIt) {
  const RecordedCharacter &r = GetParam();
  WhitePage page(300, 700);
  SetGraphicsMode(page.dc(), GM_ADVANCED);
  SetBkMode(page.dc(), TRANSPARENT);
  HFONT font = verticalFont(r.height);
  HGDIOBJ previous = SelectObject(page.dc(), font);

  const int index = static_cast<int>(std::find(kLine, kLine + kLength, r.character) - kLine);
  SIZE before{};
  ASSERT_TRUE(GetTextExtentPoint32W(page.dc(), kLine, index, &before));
  EXPECT_EQ(before.cx, r.along);
  TextOutW(page.dc(), 150, 20 + r.along, &r.character, 1);

  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) != 0xFFFFFF) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(left, r.left, r.tolerance);
  EXPECT_NEAR(top, r.top, r.tolerance);
  EXPECT_NEAR(right, r.right, r.tolerance);
  EXPECT_NEAR(bottom, r.bottom, r.tolerance);
  SelectObject(page.dc(), previous);
  DeleteObject(font);
}

std::string caseName(const ::testing::TestParamInfo<RecordedCharacter> &info) {
  const RecordedCharacter &r = info.param;
  char code[8];
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(r.character));
  return (r.height < 0 ? "char" + std::to_string(-r.height) : "cell" + std::to_string(r.height)) +
         "_U" + code;
}

INSTANTIATE_TEST_SUITE_P(RecordedFromGdi, VerticalCharacter, ::testing::ValuesIn(kRecorded),
                         caseName);

TEST(VerticalText, TheFaceKeepsItsAtSignAndTheLineItsLength) {
  WhitePage page(10, 10);
  for (const RecordedLength &r : kLengths) {
    HFONT font = verticalFont(r.height);
    HGDIOBJ previous = SelectObject(page.dc(), font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(page.dc(), sizeof face, face);
    EXPECT_EQ(std::string(face), "@IPAGothic");
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(page.dc(), kLine, kLength, &size));
    EXPECT_EQ(size.cx, r.length) << r.height;
    SelectObject(page.dc(), previous);
    DeleteObject(font);
  }
}

}  // namespace
