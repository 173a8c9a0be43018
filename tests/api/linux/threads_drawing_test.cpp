// SPDX-License-Identifier: MIT
// Drawing on several threads at once, each thread on its own page: every page must come
// out as the same calls draw it on one thread.  More font files are in use than a font
// library keeps open at once, and each thread meets fonts for the first time while the
// others draw, which is where shared faces are opened, closed and loaded concurrently.
// These tests also run under ThreadSanitizer (the tsan preset).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quorvel.h"
#include "quorvel_platform.h"

namespace {

constexpr int kThreads = 8;

// Families from different font files (DejaVu, the URW set that Ghostscript brings, IPA).
const char *const kFamilies[] = {
    "DejaVu Sans",  "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Roman", "Nimbus Sans",
    "Nimbus Mono PS", "URW Bookman", "URW Gothic",     "C059",         "P052",
    "Z003",          "IPAGothic",    "IPAPGothic",     "Nimbus Sans Narrow", "D050000L",
    "Standard Symbols PS"};
constexpr int kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

const WCHAR kMixed[] = {'Q', 'u', 'o', 'r', 'v', 'e', 'l', ' ', 0x3042, 0x65E5, 0x672C, '1', '2', 0};

std::vector<uint32_t> pagePixels(HDC dc) {
  int w = 0, h = 0, stride = 0;
  const uint32_t *p = GetPagePixels(dc, &w, &h, &stride);
  std::vector<uint32_t> out;
  if (!p) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(p[static_cast<size_t>(y) * (stride / 4) + x]);
  return out;
}

// Runs page(i) for i in [0, kThreads) all at once, then each again alone, and compares.
void expectSamePagesTogetherAndAlone(const std::function<std::vector<uint32_t>(int)> &page) {
  std::vector<std::vector<uint32_t>> together(kThreads), alone(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] { together[i] = page(i); });
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) alone[i] = page(i);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_FALSE(alone[i].empty());
    EXPECT_TRUE(together[i] == alone[i]) << "page " << i;
  }
}

TEST(ThreadsDrawing, TheFamiliesComeFromManyFontFiles) {
  // The text test below is only as strong as the number of distinct files it uses.
  HDC dc = CreatePageDC(10, 10, 96, 96);
  std::set<std::string> chosen;
  for (const char *family : kFamilies) {
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, family);
    HGDIOBJ previous = SelectObject(dc, font);
    char name[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof name, name);
    chosen.insert(name);
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  DeleteDC(dc);
  EXPECT_GE(chosen.size(), 12u);
}

TEST(ThreadsDrawing, TextInManyFontsOnEightPages) {
  expectSamePagesTogetherAndAlone([](int which) {
    HDC dc = CreatePageDC(360, 90, 300, 300);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 160; ++i) {
      // Each thread walks the families in its own order, with weights, slants and sizes
      // that make new font instances along the way.
      const char *family = kFamilies[(i * 5 + which * 3) % kFamilyCount];
      HFONT font = CreateFontA(-24 - (i + which) % 7, 0, 0, 0, (i % 3) ? FW_NORMAL : FW_BOLD,
                               (i + which) % 2, 0, 0, (i % 4) ? ANSI_CHARSET : SHIFTJIS_CHARSET,
                               0, 0, 0, 0, family);
      HGDIOBJ previous = SelectObject(dc, font);
      WORD indices[4] = {};
      GetGlyphIndicesW(dc, kMixed, 4, indices, 0);
      TEXTMETRICA tm{};
      GetTextMetricsA(dc, &tm);
      SetTextColor(dc, static_cast<COLORREF>(i * 0x010203));
      TextOutW(dc, (i * 11) % 200, (i * 7) % 60, kMixed, 13);
      SelectObject(dc, previous);
      DeleteObject(font);
    }
    std::vector<uint32_t> pixels = pagePixels(dc);
    DeleteDC(dc);
    return pixels;
  });
}

TEST(ThreadsDrawing, OverlaysOnEightPages) {
  // The library's own calls, as a mailing draws its pieces: text in both encodings,
  // rotated text, shapes and lines, each with pens, brushes and fonts of its own.
  expectSamePagesTogetherAndAlone([](int which) {
    HDC dc = CreatePageDC(600, 400, 300, 300);
    for (int i = 0; i < 12; ++i) {
      const int top = 20 + i * 25, left = 20 + ((i + which) % 5) * 40;
      overlaytext(dc, top, left, "\x93\xfa\x96\x7b ABC 123", i * 20, 0, 0, "MS Gothic",
                  8 + (i + which) % 5, 0, i % 3, i % 2, (i + which) % 2, i % 4 == 0, 0,
                  (i % 3) * 900, (i % 3) * 900);
      overlaytextu(dc, top + 10, left + 100, "\xe6\x9d\xb1\xe4\xba\xac Tokyo", 0, i * 20, 0,
                   kFamilies[(i + which) % kFamilyCount], 9, 0, 0, 0, 0, 0, 0, 0, 0);
      overlayrect(dc, top, left + 200, top + 20, left + 260, 1, 2, 3, i * 20, 100, 50,
                  5 + i % 3);
      overlaycircle(dc, top, left + 280, top + 22, left + 310, 200, 0, 0, 3);
      overlayline(dc, top, left, top + 30, left + 350, 0, 0, 255, 2 + which % 3);
      overlaypie(dc, top, left + 320, top + 30, left + 360, 0, 0, 0, 0, 900 + i * 100, 10, 200,
                 10, 3);
    }
    std::vector<uint32_t> pixels = pagePixels(dc);
    DeleteDC(dc);
    return pixels;
  });
}

}  // namespace
