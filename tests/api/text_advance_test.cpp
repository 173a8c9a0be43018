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

// 東京都ABCagiW12- あＡ.m in the overlay font, and a line in a proportional font.
const WCHAR kJapaneseLine[] = {0x6771, 0x4EAC, 0x90FD, 'A', 'B', 'C', 'a', 'g', 'i', 'W', '1',
                               '2',    '-',    ' ',    0x3042, 0xFF21, '.', 'm', 0};
const WCHAR kLatinLine[] = {'Q', 'u', 'o', 'r', 'v', 'e', 'l', ' ', 'A', 'W',
                            'a', 'y', '1', '2', '.', 'f', 'i', 'm', 0};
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

// DejaVu Sans with the ANSI character set, at the same sizes (its stretched widths are left
// out: GDI scales a proportional font's width by a rule of its own).
const RecordedLine kRecordedLatin[] = {
    {-14, 0, 0, 5, 149, "11 20 29 35 43 52 56 60 70 84 93 101 110 119 123 128 132 146"},
    {-14, 0, 3, 5, 200, "14 26 38 47 58 70 77 84 97 114 126 137 149 161 168 176 183 200"},
    {-16, 0, 0, 6, 168, "13 23 33 40 49 59 63 68 79 95 105 114 124 134 139 145 149 165"},
    {-16, 0, 3, 6, 219, "16 29 42 52 64 77 84 92 106 125 138 150 163 176 184 193 200 219"},
    {-44, 0, 0, 7, 455, "35 63 90 108 134 161 173 187 217 261 288 314 342 370 384 399 411 454"},
    {-44, 0, 3, 7, 506, "38 69 99 120 149 179 194 211 244 291 321 350 381 412 429 447 462 508"},
    {-50, 0, 0, 7, 519, "39 71 102 123 153 184 198 214 248 297 328 358 390 422 438 456 470 519"},
    {-50, 0, 3, 7, 570, "42 77 111 135 168 202 219 238 275 327 361 394 429 464 483 504 521 573"},
    {-88, 0, 0, 10, 904, "69 125 179 215 267 321 345 373 433 520 574 626 682 738 766 797 821 907"},
    {-88, 0, 3, 10, 955, "72 131 188 227 282 339 366 397 460 550 607 662 721 780 811 845 872 961"},
    {-100, 0, 0, 10, 1028, "79 142 203 244 303 365 393 425 493 592 653 712 776 840 872 907 935 1032"},
    {-100, 0, 3, 10, 1079, "82 148 212 256 318 383 414 449 520 622 686 748 815 882 917 955 986 1086"},
    {40, 0, 0, 7, 354, "27 49 70 84 104 125 134 145 168 202 223 243 265 287 298 310 319 352"},
    {40, 0, 3, 7, 405, "30 55 79 96 119 143 155 169 195 232 256 279 304 329 343 358 370 406"},
    {-33, 0, 0, 7, 343, "26 47 67 81 101 121 130 140 163 196 216 236 257 278 288 300 309 341"},
    {-33, 0, 3, 7, 394, "29 53 76 93 116 139 151 164 190 226 249 272 296 320 333 348 360 395"},
};

std::vector<int> numbers(const char *text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

class LineOfText : public ::testing::TestWithParam<RecordedLine> {
 protected:
  // The Japanese line in the overlay font, unless the suite names the Latin one.
  virtual bool latin() const { return false; }
  const WCHAR *line() const { return latin() ? kLatinLine : kJapaneseLine; }
  void SetUp() override {
    const RecordedLine &r = GetParam();
    font_ = latin() ? CreateFontA(r.height, r.width, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0,
                                  "DejaVu Sans")
                    : CreateFontA(r.height, r.width, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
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

  void expectExtents() {
    int fit = 0;
    int extents[kLength] = {};
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(page_.dc(), line(), kLength, 100000, &fit, extents, &size));
    EXPECT_EQ(fit, kLength);
    EXPECT_EQ(std::vector<int>(extents, extents + kLength), numbers(GetParam().extents));
    EXPECT_EQ(size.cx, extents[kLength - 1]);
  }

  void expectInk() {
    const RecordedLine &r = GetParam();
    TextOutW(page_.dc(), 5, 5, line(), kLength);
    int left = page_.width(), right = -1;
    for (int y = 0; y < page_.height(); ++y)
      for (int x = 0; x < page_.width(); ++x)
        if (page_.pixel(x, y) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR(left, r.inkLeft, 1);
    EXPECT_NEAR(right, r.inkRight, 1);
  }

  WhitePage page_{1400, 140};
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

TEST_P(LineOfText, CharactersEndWhereGdiEndsThem) { expectExtents(); }
TEST_P(LineOfText, TheDrawnLineEndsWhereGdiEndsIt) { expectInk(); }

std::string caseName(const ::testing::TestParamInfo<RecordedLine> &info) {
  const RecordedLine &r = info.param;
  return (r.height < 0 ? "char" + std::to_string(-r.height) : "cell" + std::to_string(r.height)) +
         (r.width ? "_width" + std::to_string(r.width) : "") + "_extra" + std::to_string(r.extra);
}

INSTANTIATE_TEST_SUITE_P(RecordedFromGdi, LineOfText, ::testing::ValuesIn(kRecorded), caseName);

class LatinLineOfText : public LineOfText {
 protected:
  bool latin() const override { return true; }
};

TEST_P(LatinLineOfText, CharactersEndWhereGdiEndsThem) { expectExtents(); }
TEST_P(LatinLineOfText, TheDrawnLineEndsWhereGdiEndsIt) { expectInk(); }

INSTANTIATE_TEST_SUITE_P(RecordedFromGdi, LatinLineOfText, ::testing::ValuesIn(kRecordedLatin),
                         caseName);

}  // namespace
