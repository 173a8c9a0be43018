// SPDX-License-Identifier: MIT
// Text drawn by the Linux layer: font choice through fontconfig, Shift-JIS decoding,
// and where and how the ink lands on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "call_trace.h"
#include "quorvel_platform.h"

namespace {

// Compared with pixels whose top byte has been masked off, in the order 0x00RRGGBB.
constexpr uint32_t kWhite = 0xFFFFFF;
const char kGothicBytes[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
// Ten bytes, since each kana takes two and each Latin letter one. The UTF-16 form below has seven
// units before its zero.
const char kKanaBytes[] = "\x82\xA0\x82\xA2\x82\xA4" "abcd";  // あいうabcd in Shift-JIS
const WCHAR kKanaWide[] = {0x3042, 0x3044, 0x3046, 'a', 'b', 'c', 'd', 0};

// The defaults ask for a Japanese fixed-pitch font with a character height of 40 pixels, so a kana
// advances 40 pixels and a Latin letter about 20. The position checks below rely on these numbers.
struct FontRequest {
  int height = -40;
  int width = 0;
  int escapement = 0;
  int weight = FW_NORMAL;
  DWORD italic = 0, underline = 0, strikeOut = 0;
  DWORD charSet = SHIFTJIS_CHARSET;
  DWORD pitchAndFamily = FIXED_PITCH | FF_MODERN;
  const char *face = "MS Gothic";
};

HFONT makeFont(const FontRequest &r) {
  // The escapement is passed twice, the second time as the orientation, so the letters turn
  // together with their line.
  return CreateFontA(r.height, r.width, r.escapement, r.escapement, r.weight, r.italic,
                     r.underline, r.strikeOut, r.charSet, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, r.pitchAndFamily, r.face);
}

struct Ink {
  int count = 0;
  // These start values make the first inked pixel set all four edges. Without ink they stay as
  // they are and width() and height() mean nothing, so look at count first.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom inclusive
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// A white page at 96 dpi with a font selected; the font is released with the page.
class TextPage {
 public:
  explicit TextPage(const FontRequest &request = FontRequest(), int width = 400,
                    int height = 300)
      : width_(width), height_(height) {
    dc_ = CreatePageDC(width, height, 96, 96);
    font_ = makeFont(request);
    previous_ = SelectObject(dc_, font_);
  }
  ~TextPage() {
    // The font has to leave the device context before it is deleted, or the deletion would stay
    // pending.
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  // A copy would release the same font and device context a second time.
  TextPage(const TextPage &) = delete;
  TextPage &operator=(const TextPage &) = delete;

  HDC dc() const { return dc_; }
  std::string face() const {
    char name[LF_FACESIZE] = {};
    GetTextFaceA(dc_, sizeof name, name);
    return name;
  }
  TEXTMETRICA metrics() const {
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc_, &tm));
    return tm;
  }
  // Copies the page without the padding at the row ends and without the top byte. A pixel is then
  // found at y * width + x, and two pages can be compared as whole vectors.
  std::vector<uint32_t> pixels() const {
    int w = 0, h = 0, stride = 0;
    const uint32_t *p = GetPagePixels(dc_, &w, &h, &stride);
    std::vector<uint32_t> out;
    if (!p) return out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(p[static_cast<size_t>(y) * (stride / 4) + x] & 0xFFFFFF);
    return out;
  }
  // Copies the whole page for a single pixel, which suits a few probes but not a loop. The
  // position must lie on the page.
  uint32_t pixel(int x, int y) const { return pixels()[static_cast<size_t>(y) * width_ + x]; }
  // Pixels that differ from the given background, with their bounding box.
  Ink ink(uint32_t background = kWhite) const {
    Ink ink;
    std::vector<uint32_t> p = pixels();
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (p[static_cast<size_t>(y) * width_ + x] != background) {
          ++ink.count;
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_, height_;
};

TEST(TextFonts, WindowsJapaneseFaceNamesFindTheJapaneseFixedPitchFont) {
  struct Case {
    const char *what;
    const char *face;
    DWORD charSet;
  } cases[] = {
      {"English name", "MS Gothic", SHIFTJIS_CHARSET},
      {"Japanese name in Shift-JIS bytes", kGothicBytes, SHIFTJIS_CHARSET},
      {"English name, default character set", "MS Gothic", DEFAULT_CHARSET},
      {"no name, Japanese character set", "", SHIFTJIS_CHARSET},
      {"a Latin face with the Japanese character set", "Arial", SHIFTJIS_CHARSET},
  };
  for (const Case &c : cases) {
    FontRequest r;
    r.face = c.face;
    r.charSet = c.charSet;
    TextPage page(r);
    EXPECT_EQ(page.face(), "IPAGothic") << c.what;
    TEXTMETRICA tm = page.metrics();
    // Despite its name, this bit is set for variable pitch and clear for fixed pitch.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << c.what << ": reported variable pitch";
    WORD indices[3] = {};
    // The flag makes a missing glyph come back as 0xFFFF, so three other values prove that the
    // font has the kana.
    EXPECT_EQ(GetGlyphIndicesW(page.dc(), kKanaWide, 3, indices, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    for (WORD index : indices) EXPECT_NE(index, 0xFFFF) << c.what << ": kana missing";
  }
}

TEST(TextFonts, JapaneseCharacterSetIsReportedOnlyWhenAskedFor) {
  EXPECT_EQ(TextPage().metrics().tmCharSet, SHIFTJIS_CHARSET);
  FontRequest latin;
  latin.face = "DejaVu Sans";
  latin.charSet = ANSI_CHARSET;
  TextPage page(latin);  // asked for fixed pitch, which that face does not have
  EXPECT_EQ(page.face(), "DejaVu Sans");
  TEXTMETRICA tm = page.metrics();
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  // The set bit means proportional, so the font's real pitch is reported and not the fixed pitch
  // that was asked for.
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "DejaVu Sans is proportional";
  // That font has Latin letters but no kana: the glyph query tells them apart.
  const WCHAR text[] = {'A', 0x3042};
  WORD indices[2] = {};
  ASSERT_EQ(GetGlyphIndicesW(page.dc(), text, 2, indices, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_NE(indices[0], 0xFFFF);
  EXPECT_EQ(indices[1], 0xFFFF);
  ASSERT_EQ(GetGlyphIndicesW(page.dc(), text, 2, indices, 0), 2u);
  EXPECT_EQ(indices[1], 0) << "without the flag a missing glyph is the default glyph";
}

TEST(TextFonts, UnknownFaceFallsBackToAFontThatDraws) {
  FontRequest r;
  r.face = "No Such Face At All";
  r.charSet = ANSI_CHARSET;
  TextPage page(r);
  EXPECT_FALSE(page.face().empty());
  ASSERT_TRUE(TextOutA(page.dc(), 10, 10, "Hello", 5));
  EXPECT_GT(page.ink().count, 50);
}

TEST(TextFonts, HeightSignSelectsCharacterOrCellHeightAndWidthIsTheAverage) {
  struct Case {
    int height, width;
  } cases[] = {{-40, 0}, {40, 0}, {-40, 30}, {-13, 0}, {25, 7}};
  for (const Case &c : cases) {
    FontRequest r;
    r.height = c.height;
    r.width = c.width;
    TEXTMETRICA tm = TextPage(r).metrics();
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (c.height < 0) {
      // A negative height sets the character height, which is the cell without its internal
      // leading: -40 requires tmHeight - tmInternalLeading to be 40. A positive 40 sets tmHeight
      // itself to 40.
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << "character height " << c.height;
    } else {
      EXPECT_EQ(tm.tmHeight, c.height) << "cell height " << c.height;
    }
    if (c.width) {
      EXPECT_EQ(tm.tmAveCharWidth, c.width);
    }
  }
  // The natural average width of a fixed-pitch Japanese font is its half width.
  EXPECT_NEAR(TextPage().metrics().tmAveCharWidth, 20, 1);
  // Height 0 is GDI's default cell of 16 pixels at 96 dots per inch.
  FontRequest standard;
  standard.height = 0;
  EXPECT_EQ(TextPage(standard).metrics().tmHeight, 16);
}

TEST(TextDrawing, ShiftJisBytesDrawTheSameTextAsUtf16) {
  TextPage bytes, wide;
  // Begins after both pages exist, so creating them does not show up in the expected trace.
  testing_support::CallTraceOn trace;
  ASSERT_TRUE(TextOutA(bytes.dc(), 20, 30, kKanaBytes, 10));
  ASSERT_TRUE(TextOutW(wide.dc(), 20, 30, kKanaWide, 7));
  EXPECT_EQ(std::string(GetCallTrace()),
            "TextOutA 20 30 \"\\x82\\xA0\\x82\\xA2\\x82\\xA4abcd\" 10\n"
            "TextOutW 20 30 \"あいうabcd\" 7\n");
  EXPECT_GT(bytes.ink().count, 500);
  EXPECT_TRUE(bytes.pixels() == wide.pixels());
  // Read as Windows-1252 the same bytes are other characters.
  FontRequest western;
  // The character set of the selected font decides how TextOutA reads its bytes, so changing only
  // that changes the text.
  western.charSet = ANSI_CHARSET;
  TextPage other(western);
  ASSERT_TRUE(TextOutA(other.dc(), 20, 30, kKanaBytes, 10));
  EXPECT_FALSE(other.pixels() == wide.pixels());
}

TEST(TextDrawing, InkLiesBelowAndRightOfTheReferencePointInTheTextColour) {
  TextPage page;
  SetTextColor(page.dc(), 0x0000FF);  // red
  SetBkMode(page.dc(), TRANSPARENT);
  const int x = 100, y = 80;
  ASSERT_TRUE(TextOutW(page.dc(), x, y, kKanaWide, 7));
  TEXTMETRICA tm = page.metrics();
  Ink ink = page.ink();
  EXPECT_GE(ink.left, x);
  EXPECT_GE(ink.top, y);
  EXPECT_LE(ink.bottom, y + tm.tmHeight);
  // Three kana of 40 and four letters of 20 advance 200 pixels, so the ink may reach column 302 at
  // the latest.
  EXPECT_LE(ink.right, x + 3 * 40 + 4 * 20 + 2);
  // The last letter's cell starts at column 280, so ink beyond it shows that all seven characters
  // were drawn.
  EXPECT_GT(ink.right, x + 3 * 40 + 3 * 20) << "the text ends about where its advances say";
  // Every inked pixel is a mix of the page's white and the text's red, and the
  // glyphs' insides are red itself.
  int solid = 0;
  for (uint32_t p : page.pixels()) {
    if (p == kWhite) continue;
    EXPECT_EQ(p >> 16, 0xFFu);
    // Mixing red with white leaves the red part full and raises green and blue equally. A colour
    // fringe or a darker edge would break this.
    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    if (p == 0xFF0000) ++solid;
  }
  EXPECT_GT(solid, 100);
}

TEST(TextDrawing, OpaqueBackgroundFillsTheCellAndTransparentLeavesThePage) {
  for (int mode : {TRANSPARENT, OPAQUE}) {
    TextPage page;
    HBRUSH blue = CreateSolidBrush(0xFF0000);
    HGDIOBJ old = SelectObject(page.dc(), blue);
    Rectangle(page.dc(), 0, 0, 400, 300);
    SelectObject(page.dc(), old);
    DeleteObject(blue);
    // The rectangle's outline is drawn with the black stock pen, so the probe is taken from its
    // inside.
    const uint32_t backdrop = page.pixel(200, 150);
    ASSERT_EQ(backdrop, 0x0000FFu);
    SetBkMode(page.dc(), mode);
    SetTextColor(page.dc(), 0x000000);
    ASSERT_TRUE(TextOutA(page.dc(), 50, 50, "i i", 3));
    TEXTMETRICA tm = page.metrics();
    // A point inside the cell between the letters, well away from their ink.
    uint32_t between = page.pixel(50 + 30, 50 + tm.tmHeight / 2);
    if (mode == OPAQUE) {
      EXPECT_EQ(between, kWhite) << "the cell takes the background colour";
      // Column 49 is just left of where the text begins.
      EXPECT_EQ(page.pixel(49, 50 + tm.tmHeight / 2), backdrop) << "but nothing outside it";
    } else {
      EXPECT_EQ(between, backdrop);
    }
  }
}

TEST(TextDrawing, EscapementOf900TurnsTheTextUpwards) {
  FontRequest r;
  // Escapement is measured in tenths of a degree, so 900 is a quarter turn anticlockwise.
  r.escapement = 900;
  TextPage page(r);
  SetBkMode(page.dc(), TRANSPARENT);
  const int x = 100, y = 250;
  ASSERT_TRUE(TextOutW(page.dc(), x, y, kKanaWide, 7));
  Ink ink = page.ink();
  ASSERT_GT(ink.count, 500);
  EXPECT_LE(ink.bottom, y);
  EXPECT_GE(ink.left, x);
  // After the turn the cell height runs across the page, to the right of the reference point.
  EXPECT_LE(ink.right, x + page.metrics().tmHeight);
  EXPECT_GT(ink.height(), 3 * ink.width()) << "the line runs upwards, not across";
}

TEST(TextDrawing, CharacterExtraFollowsEveryCharacter) {
  auto draw = [](int extra) {
    TextPage page;
    SetBkMode(page.dc(), TRANSPARENT);
    SetTextCharacterExtra(page.dc(), extra);
    TextOutA(page.dc(), 10, 10, "IIII", 4);
    return page.ink();
  };
  Ink plain = draw(0), spaced = draw(15);
  EXPECT_EQ(spaced.left, plain.left);
  // The gap after the fourth letter adds no ink, so only three gaps of 15 widen the inked part, by
  // 45 columns.
  EXPECT_EQ(spaced.width() - plain.width(), 3 * 15);
  EXPECT_EQ(spaced.count, plain.count) << "the glyphs themselves are unchanged";
}

TEST(TextDrawing, AverageWidthStretchesTheGlyphsAcross) {
  auto draw = [](int width) {
    FontRequest r;
    r.width = width;
    TextPage page(r);
    SetBkMode(page.dc(), TRANSPARENT);
    TextOutA(page.dc(), 10, 10, "HHHH", 4);
    return page.ink();
  };
  // The natural average width is about 20, so asking for 40 should double the ink's width and
  // leave its height alone. The tolerance below allows for rounding at the glyph edges.
  Ink natural = draw(0), wide = draw(40);
  EXPECT_EQ(wide.height(), natural.height());
  EXPECT_NEAR(wide.width(), 2.0 * natural.width(), 0.05 * natural.width());
}

// Mean column of the ink in rows [top, bottom).
double inkColumn(const std::vector<uint32_t> &pixels, int width, int top, int bottom) {
  double sum = 0;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<size_t>(y) * width + x] != kWhite) sum += x, ++n;
  // -1 stands for no ink at all, since a real mean is never negative.
  return n ? sum / n : -1;
}

TEST(TextDrawing, StylesChangeTheInkAsGdiDraws) {
  // A font with its own bold and oblique faces, and one whose are made up.
  FontRequest western;
  western.face = "DejaVu Sans";
  western.charSet = ANSI_CHARSET;
  // Makes no request about pitch, which suits a proportional face.
  western.pitchAndFamily = 0;
  for (const FontRequest &base : {western, FontRequest()}) {
    SCOPED_TRACE(base.face);
    auto draw = [](FontRequest r, std::vector<uint32_t> *pixels = nullptr) {
      TextPage page(r);
      SetBkMode(page.dc(), TRANSPARENT);
      TextOutA(page.dc(), 20, 20, "III", 3);  // upright bars from the baseline to cap height
      if (pixels) *pixels = page.pixels();
      return page.ink();
    };
    Ink plain = draw(base);
    TEXTMETRICA tm = TextPage(base).metrics();
    const int baseline = 20 + tm.tmAscent;

    FontRequest bold = base;
    bold.weight = FW_BOLD;
    // At least a fifth more ink. The multiplication comes first, so the integer division loses
    // less than one pixel.
    EXPECT_GT(draw(bold).count, plain.count * 6 / 5) << "bold";

    FontRequest italic = base;
    italic.italic = 1;
    std::vector<uint32_t> pixels;
    Ink slanted = draw(italic, &pixels);
    int third = slanted.height() / 3;
    // The mean column of the top third is compared with that of the bottom third. Upright bars
    // would give nearly the same value twice, while slanted ones lie further right at the top.
    double topColumn = inkColumn(pixels, 400, slanted.top, slanted.top + third);
    double bottomColumn = inkColumn(pixels, 400, slanted.bottom + 1 - third, slanted.bottom + 1);
    EXPECT_GT(topColumn - bottomColumn, 0.1 * slanted.height()) << "italic leans to the right";

    FontRequest underline = base;
    underline.underline = 1;
    Ink under = draw(underline);
    EXPECT_GT(under.bottom, baseline) << "the underline lies below the baseline";
    // The underline must still fit into the text cell, which ends at row 20 + tmHeight.
    EXPECT_LE(under.bottom, 20 + tm.tmHeight);
    EXPECT_LE(under.left, plain.left);
    EXPECT_GE(under.right, plain.right);

    FontRequest strike = base;
    strike.strikeOut = 1;
    Ink struck = draw(strike, &pixels);
    // The stroke runs through the bars, so it must not extend the ink upwards or downwards.
    EXPECT_EQ(struck.bottom, plain.bottom);
    EXPECT_EQ(struck.top, plain.top);
    int fullRows = 0;  // rows inked from the first bar to the last without a gap
    for (int y = plain.top; y <= plain.bottom; ++y) {
      bool full = true;
      // The loop ends at the first white pixel, so a row counts only when it has no gap between
      // the bars.
      for (int x = plain.left; x <= plain.right && full; ++x)
        full = pixels[static_cast<size_t>(y) * 400 + x] != kWhite;
      fullRows += full;
    }
    EXPECT_GE(fullRows, 1) << "a stroke across the bars";
    // Fewer than a quarter of the rows may be full: the stroke is a thin line, not a filled block.
    EXPECT_LT(fullRows, plain.height() / 4);
  }
}

TEST(TextDrawing, PagesOnSeveralThreadsDrawAsOnOne) {
  // Fonts and faces are shared between device contexts through the cache.
  const char *faces[] = {"MS Gothic", "DejaVu Sans", "Thread Face", kGothicBytes};
  auto draw = [&](int which, std::vector<uint32_t> *out) {
    FontRequest r;
    r.face = faces[which % 4];
    // Heights from -20 to -27 differ on every page, so pages 0 and 4 use the same face at two
    // sizes, 20 and 24.
    r.height = -20 - which;
    TextPage page(r, 200, 60);
    SetBkMode(page.dc(), TRANSPARENT);
    // Twenty overlapping lines, each one row lower, keep the threads busy drawing at the same
    // time.
    for (int i = 0; i < 20; ++i) TextOutW(page.dc(), 5, 5 + i, kKanaWide, 7);
    *out = page.pixels();
  };
  constexpr int kThreads = 8;
  // Both vectors have their full size before a thread starts, so each thread writes to its own
  // element and none of them moves.
  std::vector<std::vector<uint32_t>> alone(kThreads), together(kThreads);
  for (int i = 0; i < kThreads; ++i) draw(i, &alone[i]);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(draw, i, &together[i]);
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(alone[i] == together[i]) << "page " << i;
}

TEST(TextDrawing, BadArgumentsDrawNothing) {
  TextPage page;
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
  EXPECT_FALSE(TextOutA(page.dc(), 0, 0, nullptr, 1));
  EXPECT_FALSE(TextOutW(page.dc(), 0, 0, kKanaWide, -1));
  // Empty text is no error: the call succeeds and leaves the page as it was.
  EXPECT_TRUE(TextOutA(page.dc(), 0, 0, "", 0));
  EXPECT_EQ(page.ink().count, 0);
  WORD index = 0;
  EXPECT_EQ(GetGlyphIndicesW(nullptr, kKanaWide, 1, &index, 0), GDI_ERROR);
  // Without a buffer the answer is the size needed with the terminator, so "IPAGothic" gives 10.
  EXPECT_EQ(GetTextFaceA(page.dc(), 0, nullptr), static_cast<int>(page.face().size()) + 1);
  char small[4] = "xxx";
  // Three bytes hold two letters and the terminator. This answer leaves the terminator out, unlike
  // the size query above.
  EXPECT_EQ(GetTextFaceA(page.dc(), 3, small), 2) << "bytes copied before the terminator";
  EXPECT_STREQ(small, "IP");
}

}  // namespace
