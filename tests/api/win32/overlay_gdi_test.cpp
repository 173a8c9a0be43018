// SPDX-License-Identifier: MIT
// The overlays against the real GDI: a memory DC holding a 32-bit DIB section (96 dpi).
// What each overlay leaves selected and set in the caller's device context.
#include <gtest/gtest.h>

#include <string>

#include "bmp_builder.h"
#include "quorvel.h"
#include "test_files.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;

// Checks which device context settings the overlay calls change and which they give back. SetUp
// selects a pen, brush and font of its own and sets modes that differ from those the overlays
// leave, so a change can be told from a leftover. Each test calls overlays and reads the state
// back from GDI, and TearDown restores the first objects and deletes the fixture's.
class OverlayGdiState : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC dc = page_.dc();
    ASSERT_NE(dc, nullptr);
    SetBkMode(dc, OPAQUE);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetStretchBltMode(dc, BLACKONWHITE);
    pen_ = CreatePen(PS_SOLID, 3, 0x123456);
    brush_ = CreateSolidBrush(0x654321);
    font_ = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    oldPen_ = SelectObject(dc, pen_);
    oldBrush_ = SelectObject(dc, brush_);
    oldFont_ = SelectObject(dc, font_);
    MoveToEx(dc, 5, 6, nullptr);
  }
  void TearDown() override {
    HDC dc = page_.dc();
    SelectObject(dc, oldPen_);
    SelectObject(dc, oldBrush_);
    SelectObject(dc, oldFont_);
    // Deleting must succeed, which also shows that no overlay has deleted an object belonging to
    // the caller. The old objects are selected first because GDI does not delete a pen or brush
    // still in use.
    EXPECT_NE(DeleteObject(pen_), 0);
    EXPECT_NE(DeleteObject(brush_), 0);
    EXPECT_NE(DeleteObject(font_), 0);
  }
  // SetUp chose OPAQUE and GM_COMPATIBLE, so these values can only come from an overlay.
  void expectModes() {
    EXPECT_EQ(GetBkMode(page_.dc()), TRANSPARENT);
    EXPECT_EQ(GetGraphicsMode(page_.dc()), GM_ADVANCED);
  }
  HDC dc() { return page_.dc(); }

  WhitePage page_{200, 200};
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
};

// The pixel values expected in the other tests are worked out for this resolution.
TEST_F(OverlayGdiState, MemoryDcReports96Dpi) {
  EXPECT_EQ(GetDeviceCaps(dc(), LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc(), LOGPIXELSY), 96);
}

TEST_F(OverlayGdiState, FilledShapesGiveBackTheCallersPenAndBrush) {
  EXPECT_NE(overlayrect(dc(), 10, 10, 50, 50, 1, 2, 3, 4, 5, 6, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), brush_);
  EXPECT_NE(overlaypie(dc(), 10, 10, 50, 50, 1, 2, 3, 0, 900, 4, 5, 6, 30), 0);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), brush_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_FONT), font_);
  EXPECT_EQ(GetStretchBltMode(dc()), BLACKONWHITE);
}

TEST_F(OverlayGdiState, OutlinesLeaveTheStockNullBrush) {
  EXPECT_NE(overlaycircle(dc(), 10, 10, 50, 50, 0, 0, 0, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), GetStockObject(NULL_BRUSH));
  // The circle left the null brush selected; without putting the caller's back, the next check
  // would pass even if overlayrrect changed nothing.
  SelectObject(dc(), brush_);
  EXPECT_NE(overlayrrect(dc(), 10, 10, 50, 50, 5, 5, 0, 0, 0, 30), 0);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), GetStockObject(NULL_BRUSH));
}

TEST_F(OverlayGdiState, LineLeavesTheCurrentPositionAtItsEnd) {
  // The vertical coordinate comes before the horizontal one: the end point is 508 down and 381
  // across.
  EXPECT_NE(overlayline(dc(), 127, 254, 508, 381, 0, 0, 0, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  POINT p{-1, -1};
  GetCurrentPositionEx(dc(), &p);
  // A page unit is 1/254 inch, so 381 x 96 / 254 = 144.
  EXPECT_EQ(p.x, 144);  // 381 page units at 96 dpi
  EXPECT_EQ(p.y, 192);  // 508
}

TEST_F(OverlayGdiState, TextLeavesColourAndSpacingAndGivesBackTheFont) {
  EXPECT_NE(overlaytext(dc(), 100, 100, "abc", 0x1FF, 0x2FE, 0x3FD, "MS Gothic", 105, 55, 80, 1,
                        0, 0, 0, 0, 0),
            0);
  expectModes();
  // Only the low byte of each colour value counts: 0x1FF, 0x2FE and 0x3FD become FF, FE and FD,
  // and a COLORREF holds red in its lowest byte.
  EXPECT_EQ(GetTextColor(dc()), 0x00FDFEFFu);
  EXPECT_EQ(GetTextCharacterExtra(dc()), 3);  // 80 x 96 / 2540 = 3.02
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_FONT), font_);
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape before it.
  overlaytextu(dc(), 100, 100, "\xE3\x81\x82" "a", 1, 2, 3, "MS Gothic", 105, 55, 27, 0, 0, 0,
               0, 0, 0);
  EXPECT_EQ(GetTextColor(dc()), 0x00030201u);
  // 27 x 96 / 2540 = 1.02, which gives one pixel.
  EXPECT_EQ(GetTextCharacterExtra(dc()), 1);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_FONT), font_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
}

TEST_F(OverlayGdiState, BitmapLeavesTheStretchModeAlsoForAMissingFile) {
  const std::string path = testing_support::outputPath("gdi-state.bmp");
  testing_support::writeFile(path, testing_support::makeMonoBmp(8, 8, [](int x, int) { return x < 4; }));
  overlaybmp(dc(), 10, 10, 50, 50, path.c_str());
  expectModes();
  EXPECT_EQ(GetStretchBltMode(dc()), COLORONCOLOR);
  // The picture starts at 10 units, about 3.8 pixels, so this pixel lies in its left half, which
  // must come out black.
  EXPECT_EQ(page_.pixel(4, 4), 0u);
  // Undoes what the first call left, so that the checks after the missing file show what the
  // second call set.
  SetStretchBltMode(dc(), BLACKONWHITE);
  SetBkMode(dc(), OPAQUE);
  overlaybmp(dc(), 10, 10, 50, 50, "no-such-folder\\no-such.bmp");
  expectModes();
  EXPECT_EQ(GetStretchBltMode(dc()), COLORONCOLOR);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), brush_);
}

}  // namespace
