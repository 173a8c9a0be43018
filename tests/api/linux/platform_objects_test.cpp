// SPDX-License-Identifier: MIT
// The Linux drawing layer's objects, device-context state and call trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "call_trace.h"
#include "quorvel_platform.h"
#include "quorvel_platform_test.h"

namespace {

// Gives a handle as the decimal number that the call trace prints after '#'.
std::string number(const void *handle) {
  return std::to_string(reinterpret_cast<uintptr_t>(handle));
}

// Gives each test a fresh page. A test that deletes the device context itself must set hdc to
// null, which TearDown takes to mean that nothing is left to delete.
class PageDc : public ::testing::Test {
 protected:
  void SetUp() override {
    // Width and height differ, and so do the two resolutions, so a mix-up of the horizontal and
    // vertical values cannot go unnoticed.
    hdc = CreatePageDC(64, 48, 600, 1200);
    ASSERT_NE(hdc, nullptr);
  }
  void TearDown() override {
    if (hdc) DeleteDC(hdc);
  }
  HDC hdc = nullptr;
};

TEST_F(PageDc, NewContextHoldsStockObjectsAndGdiDefaults) {
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetGraphicsMode(hdc), GM_COMPATIBLE);
  EXPECT_EQ(GetBkMode(hdc), OPAQUE);
  EXPECT_EQ(GetStretchBltMode(hdc), BLACKONWHITE);
  EXPECT_EQ(GetTextCharacterExtra(hdc), 0);
  EXPECT_EQ(GetTextColor(hdc), 0u);
  POINT p{-1, -1};
  ASSERT_TRUE(GetCurrentPositionEx(hdc, &p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  // The physical page equals the drawable one and its offsets are 0, so the page has no
  // unprintable margin.
  struct Cap { int index, value; } caps[] = {
      {LOGPIXELSX, 600}, {LOGPIXELSY, 1200}, {HORZRES, 64},        {VERTRES, 48},
      {PHYSICALWIDTH, 64}, {PHYSICALHEIGHT, 48}, {PHYSICALOFFSETX, 0}, {PHYSICALOFFSETY, 0}};
  for (const Cap &c : caps) EXPECT_EQ(GetDeviceCaps(hdc, c.index), c.value) << c.index;
}

TEST_F(PageDc, SettersReturnThePreviousValueAndRefuseUnknownModes) {
  struct Mode {
    const char *name;
    int (*set)(HDC, int);
    int (*get)(HDC);
    int first, second, invalid;
  } modes[] = {
      {"graphics", SetGraphicsMode, GetGraphicsMode, GM_ADVANCED, GM_COMPATIBLE, 3},
      {"background", SetBkMode, GetBkMode, TRANSPARENT, OPAQUE, 0},
      {"stretch", SetStretchBltMode, GetStretchBltMode, COLORONCOLOR, HALFTONE, 9},
  };
  for (const Mode &m : modes) {
    int initial = m.get(hdc);
    // A setter answers the value it replaces, so each call also proves that the one before it took
    // effect.
    EXPECT_EQ(m.set(hdc, m.first), initial) << m.name;
    EXPECT_EQ(m.set(hdc, m.second), m.first) << m.name;
    // 0 reports failure, and the getter on the next line shows that the second mode is still in
    // force.
    EXPECT_EQ(m.set(hdc, m.invalid), 0) << m.name;
    EXPECT_EQ(m.get(hdc), m.second) << m.name;
    EXPECT_EQ(m.set(nullptr, m.first), 0) << m.name;
  }
  EXPECT_EQ(SetTextCharacterExtra(hdc, 7), 0);
  EXPECT_EQ(SetTextCharacterExtra(hdc, -3), 7);
  EXPECT_EQ(GetTextCharacterExtra(hdc), -3);
  EXPECT_EQ(SetTextColor(hdc, 0x00FDFEFF), 0u);
  // The answer shows that the earlier colour was kept in full, not rounded to something nearby.
  EXPECT_EQ(SetTextColor(hdc, 0x000000FF), 0x00FDFEFFu);

  POINT old{};
  EXPECT_TRUE(MoveToEx(hdc, 236, 472, nullptr));
  EXPECT_TRUE(MoveToEx(hdc, 5, 6, &old));
  EXPECT_EQ(old.x, 236);
  EXPECT_EQ(old.y, 472);
  // LineTo moves the current position to its end point, although it draws no pixel there.
  EXPECT_TRUE(LineTo(hdc, 9, 11));
  POINT now{};
  GetCurrentPositionEx(hdc, &now);
  EXPECT_EQ(now.x, 9);
  EXPECT_EQ(now.y, 11);
}

TEST_F(PageDc, SelectingReturnsThePreviousObjectOfTheSameKind) {
  HPEN pen = CreatePen(PS_SOLID, 3, 0x0000FF);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0,
                           PROOF_QUALITY, FIXED_PITCH | FF_MODERN, "MS Gothic");
  ASSERT_TRUE(pen && brush && font);

  EXPECT_EQ(SelectObject(hdc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(hdc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(hdc, font), GetStockObject(SYSTEM_FONT));
  // This takes the brush out of the device context, so it can be freed below without another
  // SelectObject, unlike the pen and the font.
  EXPECT_EQ(SelectObject(hdc, GetStockObject(NULL_BRUSH)), brush);
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), pen);  // other kinds untouched
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), font);

  // Handles that are no object, or no drawing object, are refused and change nothing.
  HGDIOBJ notObjects[] = {nullptr, reinterpret_cast<HGDIOBJ>(uintptr_t(0x7654321)),
                          reinterpret_cast<HGDIOBJ>(hdc)};
  for (HGDIOBJ bad : notObjects) {
    EXPECT_EQ(SelectObject(hdc, bad), nullptr);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), pen);
  }
  EXPECT_EQ(SelectObject(nullptr, pen), nullptr);

  // Puts stock objects back so that the deletions below free the pen and the font at once.
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
}

TEST(PlatformObjects, LiveCountFollowsCreationAndDeletionButNeverStockObjects) {
  // Counts are compared with this starting value, so objects that already existed do not matter.
  const int before = GetLiveObjectCount();
  HPEN pen = CreatePen(PS_SOLID, 0, 0);
  HBRUSH brush = CreateSolidBrush(0xFFFFFF);
  HFONT font = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(GetLiveObjectCount(), before + 3);

  const int stock[] = {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                       SYSTEM_FONT, DEFAULT_GUI_FONT};
  for (int index : stock) {
    HGDIOBJ object = GetStockObject(index);
    ASSERT_NE(object, nullptr) << index;
    EXPECT_EQ(GetStockObject(index), object) << "one shared object per index";
    EXPECT_TRUE(DeleteObject(object)) << "deleting a stock object succeeds";
    EXPECT_EQ(GetStockObject(index), object) << "and leaves it in place";
  }
  // GDI's numbering of stock objects has a gap at 9, between NULL_PEN at 8 and OEM_FIXED_FONT at
  // 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetLiveObjectCount(), before + 3);

  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetLiveObjectCount(), before);
  // The handle is looked up rather than followed as a pointer, so a stale one gives a plain
  // failure.
  EXPECT_FALSE(DeleteObject(pen)) << "a deleted handle is gone";
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t(0x7654321))));
}

TEST_F(PageDc, AnObjectDeletedWhileSelectedLivesUntilItIsDeselected) {
  const int before = GetLiveObjectCount();
  HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
  HGDIOBJ previous = SelectObject(hdc, pen);
  EXPECT_TRUE(DeleteObject(pen));
  // The deletion succeeded but is only pending: the device context still holds the pen, so it
  // still counts as live.
  EXPECT_EQ(GetLiveObjectCount(), before + 1);
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), pen);

  // It still draws.
  MoveToEx(hdc, 1, 1, nullptr);
  LineTo(hdc, 4, 1);
  int w, h, stride;
  const uint32_t *pixels = GetPagePixels(hdc, &w, &h, &stride);
  ASSERT_NE(pixels, nullptr);
  // Row 1, column 2. The line from (1, 1) to (4, 1) covers columns 1 to 3, so this is its middle
  // pixel.
  EXPECT_EQ(pixels[stride / 4 + 2] & 0xFFFFFF, 0xFF0000u);  // red as 0x00RRGGBB

  // Deselecting completes the pending deletion: the pen is returned one last time, the count falls
  // back, and the handle is refused from then on.
  EXPECT_EQ(SelectObject(hdc, previous), pen);
  EXPECT_EQ(GetLiveObjectCount(), before);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(hdc, pen), nullptr);

  // Deleting the device context lets go of what it holds.
  HBRUSH brush = CreateSolidBrush(0x123456);
  SelectObject(hdc, brush);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetLiveObjectCount(), before + 1);
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_EQ(GetLiveObjectCount(), before);
  EXPECT_FALSE(DeleteDC(hdc));
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 0);
  // Keeps TearDown from deleting the same device context a second time.
  hdc = nullptr;
}

TEST(ThreadsObjects, TableStaysConsistentUnderConcurrentUse) {
  const int before = GetLiveObjectCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      HDC dc = CreatePageDC(8, 8, 96, 96);
      for (int i = 0; i < 500; ++i) {
        // The width runs from 0 to 4, so pens of different sizes are created and freed all the
        // time while the four threads share one object table.
        HPEN pen = CreatePen(PS_SOLID, i % 5, COLORREF(t));
        HBRUSH brush = CreateSolidBrush(COLORREF(i));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Rectangle(dc, 0, 0, 8, 8);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
        DeleteObject(pen);
      }
      DeleteDC(dc);
    });
  }
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(GetLiveObjectCount(), before);
  // Leaves the trace empty for the tests that follow.
  ClearCallTrace();
}

// Objects made on one thread, selected on others' device contexts and deleted by a third
// while still selected: each is freed exactly once, when the last device context lets go.
TEST(ThreadsObjects, CrossThreadsAndAreFreedOnce) {
  const int before = GetLiveObjectCount();
  std::vector<HPEN> pens;
  for (int i = 0; i < 2000; ++i) pens.push_back(CreatePen(PS_SOLID, 1, COLORREF(i)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &pens] {
      HDC dc = CreatePageDC(8, 8, 96, 96);
      // Thread 0 takes pens 0, 4, 8 and so on, thread 1 takes 1, 5, 9. Each pen thus goes to one
      // drawing thread and competes only with the deleting thread.
      for (size_t i = static_cast<size_t>(t); i < pens.size(); i += 4) {
        HGDIOBJ previous = SelectObject(dc, pens[i]);
        LineTo(dc, static_cast<int>(i % 8), 7);
        // The result is null when the deleting thread got to the pen first. Nothing was selected
        // then, so there is nothing to put back. Otherwise this call may be the one that frees the
        // pen.
        if (previous) SelectObject(dc, previous);
      }
      DeleteDC(dc);
    });
  }
  threads.emplace_back([&pens] {
    for (HPEN pen : pens) DeleteObject(pen);
  });
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(GetLiveObjectCount(), before);
  // Each deletion must fail by now, whether the pen was freed by the deleting thread or on being
  // deselected.
  for (HPEN pen : pens) EXPECT_FALSE(DeleteObject(pen)) << "freed twice or never";
}

TEST_F(PageDc, TraceRecordsEachCallWithItsArgumentsAfterTheDeviceContext) {
  testing_support::CallTraceOn trace;
  GetDeviceCaps(hdc, LOGPIXELSX);
  SetGraphicsMode(hdc, GM_ADVANCED);
  HPEN pen = CreatePen(PS_SOLID, 7, 255);
  SelectObject(hdc, pen);
  HGDIOBJ nullBrush = GetStockObject(NULL_BRUSH);
  SelectObject(hdc, nullBrush);
  MoveToEx(hdc, 236, 472, nullptr);
  GetPagePixels(hdc, nullptr, nullptr, nullptr);  // the page calls stay out of the trace
  Pie(hdc, 472, 236, 1653, 1181, 2246, 708, 1062, -474);
  // The tab and the byte 0x82 in the face name must appear in the trace as escapes, which keeps
  // each call on one line of plain ASCII.
  HFONT font = CreateFontA(-175, 45, 0, 0, FW_BOLD, 8, 0, 0, SHIFTJIS_CHARSET, 0, 0,
                           PROOF_QUALITY, 49, "MS\tGothic\x82");
  DeleteObject(font);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  // The second deletion fails but is recorded all the same, as "invalid#" with the number the pen
  // had.
  DeleteObject(pen);

  // A picture whose bits lie 48 bytes after its header, as in a barcode file.
  std::vector<unsigned char> file(48 + 4 * 2, 0);
  auto *info = reinterpret_cast<BITMAPINFO *>(file.data());
  info->bmiHeader.biSize = 40;
  info->bmiHeader.biWidth = 3;
  info->bmiHeader.biHeight = 2;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 1;
  StretchDIBits(hdc, 472, 236, 1062, 165, 0, 0, 3, 2, file.data() + 48, info, DIB_RGB_COLORS,
                SRCCOPY);

  const std::string p = number(pen), f = number(font);
  // The device context is left out of each line. Stock objects carry their index instead of a
  // handle number, and the bits are given as a distance from the header, "bmi+48", not as an
  // address. The final 13369376 is SRCCOPY, 0xCC0020.
  const std::string expected =
      "GetDeviceCaps 88\n"
      "SetGraphicsMode 2\n"
      "CreatePen 0 7 255\n"
      "SelectObject pen#" + p + "\n"
      "GetStockObject 5\n"
      "SelectObject brush#stock5\n"
      "MoveToEx 236 472 null\n"
      "Pie 472 236 1653 1181 2246 708 1062 -474\n"
      "CreateFontA -175 45 0 0 700 8 0 0 128 0 0 2 49 \"MS\\tGothic\\x82\"\n"
      "DeleteObject font#" + f + "\n"
      "GetStockObject 7\n"
      "SelectObject pen#stock7\n"
      "DeleteObject pen#" + p + "\n"
      "DeleteObject invalid#" + p + "\n"
      "StretchDIBits 472 236 1062 165 0 0 3 2 bmi+48 bmi(40,3,2,1,1,0) 0 13369376\n";
  EXPECT_EQ(GetCallTrace(), expected);
  ClearCallTrace();
  EXPECT_STREQ(GetCallTrace(), "");
}

TEST(PlatformPages, RefusesPagesThatCannotBeMade) {
  // Each of the first four rows has one value that is zero or negative. The last has none, but its
  // 10,000,000,000 pixels of four bytes would take 40 GB.
  const int sizes[][4] = {{0, 10, 96, 96}, {10, -1, 96, 96}, {10, 10, 0, 96},
                          {10, 10, 96, -5}, {100000, 100000, 600, 600}};
  for (const auto &s : sizes) {
    HDC dc = CreatePageDC(s[0], s[1], s[2], s[3]);
    EXPECT_EQ(dc, nullptr) << s[0] << "x" << s[1] << " at " << s[2] << "/" << s[3];
    if (dc) DeleteDC(dc);
  }
  EXPECT_EQ(GetPagePixels(nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(SavePagePNG(nullptr, "x.png"));
  EXPECT_FALSE(DeleteDC(nullptr));
}

}  // namespace
