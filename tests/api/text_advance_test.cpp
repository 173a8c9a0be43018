// SPDX-License-Identifier: MIT
// Where a line of text ends: GDI gives every character an advance of whole device pixels,
// and the character extra after each one, so that a line's end does not drift from the sum
// of its characters.  Recorded from GDI under Wine for the overlay font (IPAGothic through
// "MS Gothic" and the Japanese character set) at the sizes overlaytext makes at 96, 300 and
// 600 dpi, on a 300 x 600 dpi device (width from 300 dpi, height from 600), and at odd
// sizes whose advances fall on half pixels.  The test runs on both platforms: under Wine it
// checks the recording against GDI, on Linux the layer against the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "white_page.h"

namespace {

using testing_support::WhitePage;

// 東京都ABCagiW12- あＡ.m
const WCHAR kLine[] = {0x6771, 0x4EAC, 0x90FD, 'A', 'B', 'C', 'a', 'g', 'i', 'W', '1',
                       '2',    '-',    ' ',    0x3042, 0xFF21, '.', 'm', 0};
constexpr int kLength = 18;

struct RecordedLine {
  int height, width, extra;  // CreateFontA's height and width, SetTextCharacterExtra
  int inkLeft, inkRight;     // the ink's columns, the line drawn at (5, 5)
  const char *extents;       // GetTextExtentExPointW: where each character ends
};

const RecordedLine kRecorded[] = {
    {-14, 0, 0, 6, 164, "14 28 42 49 56 63 70 77 84 91 98 105 112 119 133 147 154 161"},
    {-14, 0, 3, 6, 215, "17 34 51 61 71 81 91 101 111 121 131 141 151 161 178 195 205 215"},
    {-16, 0, 0, 6, 187, "16 32 48 56 64 72 80 88 96 104 112 120 128 136 152 168 176 184"},
    {-16, 0, 3, 6, 238, "19 38 57 68 79 90 101 112 123 134 145 156 167 178 197 216 227 238"},
    {-44, 0, 0, 7, 508, "44 88 132 154 176 198 220 242 264 286 308 330 352 374 418 462 484 506"},
    {-44, 0, 3, 7, 559, "47 94 141 166 191 216 241 266 291 316 341 366 391 416 463 510 535 560"},
    {-50, 0, 0, 7, 577, "50 100 150 175 200 225 250 275 300 325 350 375 400 425 475 525 550 575"},
    {-50, 0, 3, 7, 628, "53 106 159 187 215 243 271 299 327 355 383 411 439 467 520 573 601 629"},
    {-88, 0, 0, 9, 1012, "88 176 264 308 352 396 440 484 528 572 616 660 704 748 836 924 968 1012"},
    {-88, 0, 3, 9, 1063, "91 182 273 320 367 414 461 508 555 602 649 696 743 790 881 972 1019 1066"},
    {-100, 0, 0, 10, 1150, "100 200 300 350 400 450 500 550 600 650 700 750 800 850 950 1050 1100 1150"},
    {-100, 0, 3, 10, 1201, "103 206 309 362 415 468 521 574 627 680 733 786 839 892 995 1098 1151 1204"},
    {-100, 25, 0, 7, 577, "50 100 150 175 200 225 250 275 300 325 350 375 400 425 475 525 550 575"},
    {-100, 25, 3, 7, 628, "53 106 159 187 215 243 271 299 327 355 383 411 439 467 520 573 601 629"},
    {-44, 13, 0, 6, 302, "26 52 78 91 104 117 130 143 156 169 182 195 208 221 247 273 286 299"},
    {-44, 13, 3, 6, 353, "29 58 87 103 119 135 151 167 183 199 215 231 247 263 292 321 337 353"},
    {40, 0, 0, 7, 439, "38 76 114 133 152 171 190 209 228 247 266 285 304 323 361 399 418 437"},
    {40, 0, 3, 7, 490, "41 82 123 145 167 189 211 233 255 277 299 321 343 365 406 447 469 491"},
    {-33, 0, 0, 7, 393, "34 68 102 119 136 153 170 187 204 221 238 255 272 289 323 357 374 391"},
    {-33, 0, 3, 7, 444, "37 74 111 131 151 171 191 211 231 251 271 291 311 331 368 405 425 445"},
};

std::vector<int> numbers(const char *text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

class LineOfText : public ::testing::TestWithParam<RecordedLine> {
 protected:
  void SetUp() override {
    const RecordedLine &r = GetParam();
    font_ = CreateFontA(r.height, r.width, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                        FIXED_PITCH | FF_MODERN, "MS Gothic");
    previous_ = SelectObject(page_.dc(), font_);
    SetTextCharacterExtra(page_.dc(), r.extra);
    SetBkMode(page_.dc(), TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(page_.dc(), previous_);
    DeleteObject(font_);
  }
  WhitePage page_{1400, 140};
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_P(LineOfText, CharactersEndWhereGdiEndsThem) {
  int fit = 0;
  int extents[kLength] = {};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(page_.dc(), kLine, kLength, 100000, &fit, extents, &size));
  EXPECT_EQ(fit, kLength);
  EXPECT_EQ(std::vector<int>(extents, extents + kLength), numbers(GetParam().extents));
  EXPECT_EQ(size.cx, extents[kLength - 1]);
}

TEST_P(LineOfText, TheDrawnLineEndsWhereGdiEndsIt) {
  const RecordedLine &r = GetParam();
  TextOutW(page_.dc(), 5, 5, kLine, kLength);
  int left = page_.width(), right = -1;
  for (int y = 0; y < page_.height(); ++y)
    for (int x = 0; x < page_.width(); ++x)
      if (page_.pixel(x, y) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(left, r.inkLeft, 1);
  EXPECT_NEAR(right, r.inkRight, 1);
}

std::string caseName(const ::testing::TestParamInfo<RecordedLine> &info) {
  const RecordedLine &r = info.param;
  return (r.height < 0 ? "char" + std::to_string(-r.height) : "cell" + std::to_string(r.height)) +
         (r.width ? "_width" + std::to_string(r.width) : "") + "_extra" + std::to_string(r.extra);
}

INSTANTIATE_TEST_SUITE_P(RecordedFromGdi, LineOfText, ::testing::ValuesIn(kRecorded), caseName);

}  // namespace
