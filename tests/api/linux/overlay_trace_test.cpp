// SPDX-License-Identifier: MIT
// The overlays' calls into the drawing layer, line by line, on pages in memory of chosen
// resolutions, and what each overlay leaves selected and set in the device context.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "call_trace.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "quorvel_platform_test.h"
#include "test_files.h"

namespace {

using Lines = std::vector<std::string>;

// Created objects are numbered per kind in the order they first appear (pen#1, brush#1,
// ...), so that expectations do not depend on how many objects earlier tests made.  Stock
// objects keep their names.
Lines canonicalTrace() {
  // A name seen for the first time takes the next number of its kind and keeps it, so pen#57,
  // brush#58, pen#57, pen#60 read pen#1, brush#1, pen#1, pen#2. Both maps are local, so the
  // numbering starts again for each trace.
  std::istringstream in(GetCallTrace());
  Lines lines;
  std::map<std::string, int> numbers;
  std::map<std::string, int> perKind;
  // The digits are required, so stock names such as pen#stock7 do not match and pass through
  // unchanged.
  const std::regex handle("(pen|brush|font)#([0-9]+)");
  std::string line;
  while (std::getline(in, line)) {
    std::string out;
    auto begin = std::sregex_iterator(line.begin(), line.end(), handle);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      const std::smatch &m = *it;
      out += line.substr(last, m.position() - last);
      const std::string key = m.str();
      if (!numbers.count(key)) numbers[key] = ++perKind[m.str(1)];
      out += m.str(1) + "#" + std::to_string(numbers[key]);
      last = m.position() + m.length();
    }
    out += line.substr(last);
    lines.push_back(out);
  }
  return lines;
}

std::string joined(const Lines &lines) {
  std::string s;
  for (const auto &l : lines) s += l + "\n";
  return s;
}

// Owns the page that a test draws on. A test calls page() first, then traceOf(), and leaves the DC
// to TearDown. Calling page() again deletes the previous page, so a handle kept from before is no
// longer valid.
class OverlayTrace : public ::testing::Test {
 protected:
  testing_support::CallTraceOn trace_;
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
  }

  HDC page(int dpiX, int dpiY, int width = 2400, int height = 3000) {
    if (dc_) DeleteDC(dc_);
    dc_ = CreatePageDC(width, height, dpiX, dpiY);
    return dc_;
  }

  // The trace of one overlay call, checking that every object it made is gone again.
  Lines traceOf(const std::function<void()> &overlay) {
    // Taken after the page exists, so only what the overlay makes or deletes can shift the count.
    // Clearing the trace next drops the calls recorded by earlier work, which would move the
    // indexed lines in the expectations.
    const int live = GetLiveObjectCount();
    ClearCallTrace();
    overlay();
    Lines lines = canonicalTrace();
    EXPECT_EQ(GetLiveObjectCount(), live) << "objects left alive by\n" << joined(lines);
    return lines;
  }

  HDC dc_ = nullptr;
};

// Variadic because the commas between the expected lines separate macro arguments. It ends in a
// plain EXPECT_EQ, so a caller can stream a case name after it.
#define EXPECT_TRACE(actual, ...) EXPECT_EQ(joined(actual), joined(Lines{__VA_ARGS__}))

// ---- shapes ----

TEST_F(OverlayTrace, LineUsesEachAxisResolutionAndAPenByTheHorizontalOne) {
  // Coordinates go in as top, left, bottom, right in tenths of a millimetre and are truncated to
  // dots: left 100 x 600 / 254 = 236.2 gives 236, top 100 x 1200 / 254 = 472.4 gives 472. The pen
  // is in hundredths of a millimetre: 30 x 600 / 2540 = 7.08 gives 7. The colour has red lowest: 1
  // + 2 x 256 + 3 x 65536 = 197121.
  HDC dc = page(600, 1200);
  int result = 0;
  Lines t = traceOf([&] { result = overlayline(dc, 100, 100, 300, 400, 1, 2, 3, 30); });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "CreatePen 0 7 197121", "SelectObject pen#1", "MoveToEx 236 472 null",
               "LineTo 944 1417", "SelectObject pen#stock7", "DeleteObject pen#1");
  EXPECT_NE(result, 0);
}

TEST_F(OverlayTrace, CircleSelectsTheNullBrushAndDrawsTheInscribedEllipse) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlaycircle(dc, 100, 200, 500, 700, 255, 0, 0, 4); });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "GetStockObject 5", "SelectObject brush#stock5", "CreatePen 0 0 255",
               "SelectObject pen#1", "Ellipse 472 236 1653 1181", "SelectObject pen#stock7",
               "DeleteObject pen#1");
}

// The overlay takes the corner height before the width, while RoundRect wants the width first: 22
// x 600 / 254 = 51.97 gives 51, and 11 gives 25.
TEST_F(OverlayTrace, RoundRectPassesCornerWidthThenHeightAfterTheBox) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlayrrect(dc, 100, 100, 300, 400, 11, 22, 0, 0, 0, 30); });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "GetStockObject 5", "SelectObject brush#stock5", "CreatePen 0 7 0",
               "SelectObject pen#1", "RoundRect 236 236 944 708 51 25",
               "SelectObject pen#stock7", "DeleteObject pen#1");
}

// The first colour fills and the second draws the edge: 4 + 5 x 256 + 6 x 65536 = 394500 is the
// pen's. Both old objects are selected back before the deletions, since GDI does not delete a pen
// or brush that is still selected.
TEST_F(OverlayTrace, RectangleSelectsBackPenAndBrushThenDeletesBrushThenPen) {
  HDC dc = page(600, 1200);
  Lines t = traceOf([&] { overlayrect(dc, 100, 100, 300, 400, 1, 2, 3, 4, 5, 6, 30); });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "CreateSolidBrush 197121", "SelectObject brush#1", "CreatePen 0 7 394500",
               "SelectObject pen#1", "Rectangle 236 472 944 1417", "SelectObject pen#stock7",
               "SelectObject brush#stock0", "DeleteObject brush#1", "DeleteObject pen#1");
}

// One pie and its expected Pie call: the box, the start radial point, then the end one. Angles are
// in tenths of a degree, counterclockwise from 3 o'clock.
struct PieCase {
  const char *what;
  int dpiX, dpiY;
  int top, left, bottom, right, startAngle, endAngle;
  const char *call;
};

// The radial length is the larger signed side of the box plus one. In the first case the sides are
// 500 and 400, so it is 501 from the centre (450, 300): the start x is 951 x 600 / 254 = 2246 and
// the end y is (300 - 501) x 600 / 254 = -474, truncated toward zero. With the corners swapped the
// sides are -500 and -400, the length is -399 and the start x is 51 units, or 120 dots.
const PieCase kPies[] = {
    {"quarter from 3 to 12 o'clock", 600, 600, 100, 200, 500, 700, 0, 900,
     "Pie 472 236 1653 1181 2246 708 1062 -474"},
    {"taller box at 300 dpi", 300, 300, 0, 0, 1000, 800, 450, 2250,
     "Pie 0 0 944 1181 1308 -245 -363 1426"},
    {"corners swapped: negative radial length", 600, 600, 500, 700, 100, 200, 0, 900,
     "Pie 1653 1181 472 236 120 708 1062 1651"},
    {"-900 points down", 600, 600, 100, 200, 500, 700, -900, 900,
     "Pie 472 236 1653 1181 1062 1892 1062 -474"},
    {"2700 points down as well", 600, 600, 100, 200, 500, 700, 2700, 900,
     "Pie 472 236 1653 1181 1062 1892 1062 -474"},
    {"square box: length is the side plus one", 600, 600, 100, 100, 500, 500, 0, 1800,
     "Pie 236 236 1181 1181 1655 708 -238 708"},
    // x of the box and of the radial points by the horizontal resolution, y by the
    // vertical one: (300 - 501) x 1200 / 254 = -949.6
    {"each axis by its own resolution", 600, 1200, 100, 200, 500, 700, 0, 900,
     "Pie 472 472 1653 2362 2246 1417 1062 -949"},
};

TEST_F(OverlayTrace, PieRadialPointsFollowTheDoubleArithmetic) {
  for (const PieCase &c : kPies) {
    HDC dc = page(c.dpiX, c.dpiY);
    Lines t = traceOf([&] {
      overlaypie(dc, c.top, c.left, c.bottom, c.right, 10, 20, 30, c.startAngle, c.endAngle,
                 40, 50, 60, 30);
    });
    // Pen 30 is 7 dots at 600 dpi, but 30 x 300 / 2540 = 3.54 gives 3 at 300 dpi. A case with
    // another horizontal resolution needs its own value here.
    const std::string pen = c.dpiX == 600 ? "CreatePen 0 7 3945000" : "CreatePen 0 3 3945000";
    EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2",
                 "SetBkMode 1", "CreateSolidBrush 1971210", "SelectObject brush#1", pen,
                 "SelectObject pen#1", c.call, "SelectObject pen#stock7",
                 "SelectObject brush#stock0", "DeleteObject brush#1", "DeleteObject pen#1")
        << c.what;
  }
}

// On a device of 600 x 1200 dpi: the outlines' boxes and the corner height go by the
// vertical resolution, the corner width and the pen (30 gives 7, not 14) by the horizontal.
TEST_F(OverlayTrace, OutlinesConvertEachAxisByItsOwnResolution) {
  HDC dc = page(600, 1200);
  Lines circle = traceOf([&] { overlaycircle(dc, 100, 200, 500, 700, 0, 0, 0, 30); });
  // Stops the test before the fixed indexes could read past a shorter trace. Four setup calls and
  // two for the null brush come first, so the pen is made at 6 and the shape drawn at 8.
  ASSERT_EQ(circle.size(), 11u) << joined(circle);
  EXPECT_EQ(circle[6], "CreatePen 0 7 0");
  EXPECT_EQ(circle[8], "Ellipse 472 472 1653 2362");
  Lines rounded = traceOf([&] { overlayrrect(dc, 100, 100, 300, 400, 11, 22, 0, 0, 0, 30); });
  ASSERT_EQ(rounded.size(), 11u) << joined(rounded);
  EXPECT_EQ(rounded[6], "CreatePen 0 7 0");
  EXPECT_EQ(rounded[8], "RoundRect 236 472 944 1417 51 51");
}

// 4 hundredths of a millimetre are 4 x 600 / 2540 = 0.94 dots, truncated to 0. GDI draws a pen of
// width 0 one pixel wide, so the line still shows.
TEST_F(OverlayTrace, PenNarrowerThanOneDotBecomesWidthZero) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlayline(dc, 0, 0, 10, 10, 0, 0, 0, 4); });
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t[4], "CreatePen 0 0 0");
}

// ---- text ----

const char kFace[] = "MS Gothic";

// Font sizes are in tenths of a point: height 105 x 1200 / 720 = 175, negated, and width 55 x 600
// / 720 = 45.8, so 45. Spacing is in hundredths of a millimetre, 33 giving 7. Each colour argument
// keeps its low byte, so the three become FF, FE, FD, packed as 0xFDFEFF = 16645887. TextOutA
// counts bytes: 3 x 2 + 4 = 10. The literal is split because abcd would otherwise be read as more
// hex digits.
TEST_F(OverlayTrace, TextFontTakesFourteenValuesAndTheBytesAsTheyStand) {
  HDC dc = page(600, 1200);
  // three two-byte Shift-JIS characters and four one-byte ones
  const char text[] = "\x82\xA0\x82\xA2\x82\xA4" "abcd";
  int result = 0;
  Lines t = traceOf([&] {
    result = overlaytext(dc, 101, 202, text, 0x1FF, 0x2FE, 0x3FD, kFace, 105, 55, 33, 7, 8, 2,
                         3, 900, 450);
  });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "SetTextCharacterExtra 7",
               "CreateFontA -175 45 900 450 700 8 2 3 128 0 0 2 49 \"MS Gothic\"",
               "SelectObject font#1", "SetTextColor 16645887",
               "TextOutA 477 477 \"\\x82\\xA0\\x82\\xA2\\x82\\xA4abcd\" 10",
               "SelectObject font#stock13", "DeleteObject font#1");
  EXPECT_NE(result, 0);
}

struct FontCase {
  const char *what;
  int dpiX, dpiY, fontHeight, bold, italic;
  const char *font;
};

// The height changes sign on its way to CreateFontA: 105 at 600 dpi is 87.5, cut to 87 and passed
// as -87, while -105 arrives as 87. GDI reads a negative value as character height and a positive
// one as cell height.
const FontCase kFonts[] = {
    {"height by the vertical resolution", 600, 1200, 105, 0, 0,
     "CreateFontA -175 45 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\""},
    {"87.5 truncated, then negated", 600, 600, 105, 0, 0,
     "CreateFontA -87 45 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\""},
    {"negative height asks for the cell height", 600, 600, -105, 0, 0,
     "CreateFontA 87 45 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\""},
    {"any non-zero bold is 700, italic passed whole", 600, 600, 105, 7, 8,
     "CreateFontA -87 45 0 0 700 8 0 0 128 0 0 2 49 \"MS Gothic\""},
    {"width by the horizontal resolution", 1200, 600, 105, 0, 0,
     "CreateFontA -87 91 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\""},
};

TEST_F(OverlayTrace, FontValuesForBothTextOverlays) {
  for (const FontCase &c : kFonts) {
    HDC dc = page(c.dpiX, c.dpiY);
    Lines a = traceOf([&] {
      overlaytext(dc, 0, 0, "x", 0, 0, 0, kFace, c.fontHeight, 55, 0, c.bold, c.italic, 0, 0, 0,
                  0);
    });
    Lines u = traceOf([&] {
      overlaytextu(dc, 0, 0, "x", 0, 0, 0, kFace, c.fontHeight, 55, 0, c.bold, c.italic, 0, 0,
                   0, 0);
    });
    ASSERT_GE(a.size(), 6u);
    ASSERT_GE(u.size(), 6u);
    EXPECT_EQ(a[5], c.font) << c.what;
    EXPECT_EQ(u[5], c.font) << c.what << " (UTF-8)";
  }
}

TEST_F(OverlayTrace, EmptyTextIsDrawnWithCountZero) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlaytext(dc, 0, 0, "", 0, 0, 0, kFace, 105, 55, 0, 0, 0, 0, 0, 0, 0); });
  ASSERT_EQ(t.size(), 11u) << joined(t);
  EXPECT_EQ(t[8], "TextOutA 0 0 \"\" 0");
}

// The length -1 makes the first conversion count the terminator too, 7 + 1 = 8 code units. The
// second is given room for one more, 9, and lstrlenW then finds the 7 that TextOutW draws.
TEST_F(OverlayTrace, Utf8TextIsConvertedWithRoomForOneMoreCodeUnit) {
  HDC dc = page(600, 1200);
  // three three-byte characters and four one-byte ones: 13 bytes, 7 UTF-16 code units
  const char text[] = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86" "abcd";
  const std::string quoted = "\"\\xE3\\x81\\x82\\xE3\\x81\\x84\\xE3\\x81\\x86abcd\"";
  Lines t = traceOf([&] {
    overlaytextu(dc, 101, 202, text, 1, 2, 3, kFace, 105, 55, 33, 0, 0, 0, 0, 0, 0);
  });
  EXPECT_TRACE(t, "GetDeviceCaps 88", "GetDeviceCaps 90", "SetGraphicsMode 2", "SetBkMode 1",
               "SetTextCharacterExtra 7",
               "CreateFontA -175 45 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\"",
               "SelectObject font#1", "SetTextColor 197121",
               "MultiByteToWideChar 65001 0 " + quoted + " -1 null 0",
               "MultiByteToWideChar 65001 0 " + quoted + " -1 ptr 9", "lstrlenW ptr",
               "TextOutW 477 477 \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86" "abcd\" 7",
               "SelectObject font#stock13", "DeleteObject font#1");
}

// The terminator alone makes the first conversion answer 1, so the room passed is 2, and the
// length taken at index 10 is 0.
TEST_F(OverlayTrace, EmptyUtf8TextDrawsNoCodeUnits) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlaytextu(dc, 0, 0, "", 0, 0, 0, kFace, 105, 55, 0, 0, 0, 0, 0, 0, 0); });
  ASSERT_EQ(t.size(), 14u) << joined(t);
  EXPECT_EQ(t[8], "MultiByteToWideChar 65001 0 \"\" -1 null 0");
  EXPECT_EQ(t[9], "MultiByteToWideChar 65001 0 \"\" -1 ptr 2");
  EXPECT_EQ(t[11], "TextOutW 0 0 \"\" 0");
}

// ---- bitmaps ----

class BitmapTrace : public OverlayTrace {
 protected:
  std::string file(const std::string &name, const std::vector<unsigned char> &bytes) {
    const std::string path = testing_support::outputPath(name);
    testing_support::writeFile(path, bytes);
    return path;
  }
  std::string customerBarcodeFile() {
    return file("trace-customer.bmp",
                testing_support::makeMonoBmp(282, 28, [](int x, int) { return x % 6 < 2; }));
  }
};

// The bitmap overlay sets its three modes before it asks for the resolutions, the reverse of the
// shapes and text, and does so whatever the file turns out to be.
const char kBmpSetup[] = "SetGraphicsMode 2\nSetBkMode 1\nSetStretchBltMode 3\n"
                         "GetDeviceCaps 88\nGetDeviceCaps 90\n";

// The expected call lists the target x, y, width and height, the source rectangle, where the
// pixels start counted from the info header, and the header's values. For a monochrome picture
// that start is 40 bytes of header plus two palette entries of 4, hence bmi+48.
struct StretchCase {
  const char *what;
  int dpiX, dpiY, top, left, bottom, right;
  const char *call;
};

// Width and height are converted from the differences, not from the converted edges. Left 1 and
// right 3 give 2 x 600 / 254 = 4.7, so 4, where the edges 2 and 7 would give 5.
const StretchCase kStretches[] = {
    {"customer barcode at 600 dpi", 600, 600, 100, 200, 170, 650,
     "StretchDIBits 472 236 1062 165 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 13369376"},
    {"vertical resolution 1200", 600, 1200, 100, 200, 170, 650,
     "StretchDIBits 472 472 1062 330 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 13369376"},
    {"width from the page-unit difference", 600, 600, 100, 1, 170, 3,
     "StretchDIBits 2 236 4 165 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 13369376"},
    {"negative left truncates toward zero", 600, 600, 100, -200, 170, 250,
     "StretchDIBits -472 236 1062 165 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 13369376"},
};

TEST_F(BitmapTrace, StretchesTheWholePictureIntoTheConvertedBox) {
  const std::string path = customerBarcodeFile();
  for (const StretchCase &c : kStretches) {
    HDC dc = page(c.dpiX, c.dpiY);
    Lines t = traceOf([&] { overlaybmp(dc, c.top, c.left, c.bottom, c.right, path.c_str()); });
    EXPECT_EQ(joined(t), std::string(kBmpSetup) + c.call + "\n") << c.what;
  }
}

TEST_F(BitmapTrace, FileWrittenByTheCustomerBarcodeWriterStretchesTheSameWay) {
  const std::string path = testing_support::outputPath("trace-yubar01.bmp");
  ASSERT_EQ(yubar01("2630023-3-1-1", path.c_str()), 0);
  HDC dc = page(600, 1200);
  Lines t = traceOf([&] { overlaybmp(dc, 100, 200, 170, 650, path.c_str()); });
  EXPECT_EQ(joined(t),
            std::string(kBmpSetup) +
                "StretchDIBits 472 472 1062 330 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 "
                "13369376\n");
}

// A picture held in memory reaches the drawing with the same calls as from a file,
// wherever the caller's buffer starts.
TEST_F(BitmapTrace, PictureInMemoryStretchesLikeItsFile) {
  // With a null buffer yubar02 returns the size needed; with a buffer of that size it fills it and
  // returns 0.
  std::vector<unsigned char> picture(static_cast<size_t>(yubar02("2630023-3-1-1", nullptr, 0)));
  ASSERT_EQ(yubar02("2630023-3-1-1", picture.data(), static_cast<int>(picture.size())), 0);
  HDC dc = page(600, 1200);
  // The leads move the picture through all four remainders modulo 4, so its headers also lie at
  // addresses not aligned for 32-bit fields. The offset bmi+48 is relative and has to stay the
  // same.
  for (size_t lead : {0, 1, 2, 3}) {
    std::vector<unsigned char> storage(picture.size() + lead);
    std::copy(picture.begin(), picture.end(), storage.begin() + static_cast<long>(lead));
    Lines t = traceOf([&] {
      overlaybmp02(dc, 100, 200, 170, 650, storage.data() + lead, static_cast<int>(picture.size()));
    });
    EXPECT_EQ(joined(t),
              std::string(kBmpSetup) +
                  "StretchDIBits 472 472 1062 330 0 0 282 28 bmi+48 bmi(40,282,28,1,1,0) 0 "
                  "13369376\n")
        << "lead " << lead;
  }
}

// The pixel data is passed from the offset that the file names, not from where the
// library's own barcode files keep it.
TEST_F(BitmapTrace, PixelDataStartsAtTheFilesOwnOffset) {
  // A monochrome file has 14 + 40 + 8 = 62 bytes before its rows. Eight more move them to 70, so
  // the file size at byte 2 and the pixel offset at byte 10 are updated to match. The trace counts
  // from the info header: 70 - 14 gives bmi+56, and the 24-bit picture without a palette gives 54
  // - 14 = 40.
  std::vector<unsigned char> gap =
      testing_support::makeMonoBmp(16, 4, [](int, int) { return true; });
  gap.insert(gap.begin() + 62, 8, 0);  // eight unused bytes before the rows
  testing_support::putU32(gap, 2, static_cast<uint32_t>(gap.size()));
  testing_support::putU32(gap, 10, 70);
  const struct {
    const char *what;
    std::vector<unsigned char> bytes;
    const char *call;
  } cases[] = {
      {"monochrome with a gap after the palette", gap,
       "StretchDIBits 0 0 236 236 0 0 16 4 bmi+56 bmi(40,16,4,1,1,0) 0 13369376"},
      {"24 bits, no palette",
       testing_support::makeRgbBmp(3, 5, [](int, int) { return 0x123456u; }),
       "StretchDIBits 0 0 236 236 0 0 3 5 bmi+40 bmi(40,3,5,1,24,0) 0 13369376"},
  };
  HDC dc = page(600, 600);
  for (const auto &c : cases) {
    const std::string path =
        file("trace-offset-" + std::to_string(c.bytes.size()) + ".bmp", c.bytes);
    Lines t = traceOf([&] { overlaybmp(dc, 0, 0, 100, 100, path.c_str()); });
    EXPECT_EQ(joined(t), std::string(kBmpSetup) + c.call + "\n") << c.what;
  }
}

// A negative height in the header marks rows stored from the top. It has to reach both the source
// height and the header unchanged, while the target height stays positive.
TEST_F(BitmapTrace, TopDownPictureKeepsItsNegativeHeight) {
  const std::string path =
      file("trace-topdown.bmp", testing_support::makeMonoBmp(16, -40, [](int, int) { return true; }));
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlaybmp(dc, 0, 0, 100, 100, path.c_str()); });
  ASSERT_EQ(t.size(), 6u) << joined(t);
  EXPECT_EQ(t[5], "StretchDIBits 0 0 236 236 0 0 16 -40 bmi+48 bmi(40,16,-40,1,1,0) 0 13369376");
}

// A file that cannot be opened still changes the caller's DC: the modes are set and stay set,
// though nothing is drawn.
TEST_F(BitmapTrace, MissingFileDrawsNothingButSetsTheThreeModes) {
  HDC dc = page(600, 600);
  Lines t = traceOf([&] { overlaybmp(dc, 0, 0, 100, 100, "no-such-folder/no-such.bmp"); });
  EXPECT_EQ(joined(t), kBmpSetup);
  EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
}

// ---- state left behind ----

class OverlayState : public OverlayTrace {
 protected:
  // Each mode starts different from what the overlays set, and the pen, brush and font are not
  // stock objects, so both a change and a failure to restore can be seen. They are made before a
  // test takes its live count and so do not disturb it.
  void SetUp() override {
    HDC dc = page(600, 1200, 600, 600);
    SetBkMode(dc, OPAQUE);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetStretchBltMode(dc, BLACKONWHITE);
    pen_ = CreatePen(PS_SOLID, 3, 0x123456);
    brush_ = CreateSolidBrush(0x654321);
    font_ = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, pen_);
    SelectObject(dc, brush_);
    SelectObject(dc, font_);
    MoveToEx(dc, 5, 6, nullptr);
  }
  // Stock objects go in first because GDI does not delete an object that is selected in a DC. The
  // DC itself goes last, in the base class.
  void TearDown() override {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen_);
    DeleteObject(brush_);
    DeleteObject(font_);
    OverlayTrace::TearDown();
  }
  void expectModes() {
    EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
    EXPECT_EQ(GetGraphicsMode(dc_), GM_ADVANCED);
  }
  // Starts from -1, -1, which no test expects, so a query that writes nothing cannot pass.
  POINT position() {
    POINT p{-1, -1};
    GetCurrentPositionEx(dc_, &p);
    return p;
  }
  HPEN pen_;
  HBRUSH brush_;
  HFONT font_;
};

TEST_F(OverlayState, ShapesGiveBackTheCallersPenAndTheFilledOnesItsBrush) {
  const int live = GetLiveObjectCount();
  EXPECT_NE(overlayrect(dc_, 10, 10, 50, 50, 1, 2, 3, 4, 5, 6, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_);
  EXPECT_NE(overlaypie(dc_, 10, 10, 50, 50, 1, 2, 3, 0, 900, 4, 5, 6, 30), 0);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_);
  EXPECT_EQ(GetStretchBltMode(dc_), BLACKONWHITE);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_);
  EXPECT_EQ(position().x, 5);
  EXPECT_EQ(GetLiveObjectCount(), live);
}

TEST_F(OverlayState, OutlinesLeaveTheNullBrushSelected) {
  const int live = GetLiveObjectCount();
  EXPECT_NE(overlaycircle(dc_, 10, 10, 50, 50, 0, 0, 0, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
  // Without this the null brush left by the circle would still be selected, and the check after
  // overlayrrect would prove nothing.
  SelectObject(dc_, brush_);
  EXPECT_NE(overlayrrect(dc_, 10, 10, 50, 50, 5, 5, 0, 0, 0, 30), 0);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(GetLiveObjectCount(), live);
}

// LineTo moves the current position to its end point: right 400 x 600 / 254 gives 944 and bottom
// 300 x 1200 / 254 gives 1417. The earlier position of 5, 6 is not put back.
TEST_F(OverlayState, LineLeavesTheCurrentPositionAtItsEnd) {
  const int live = GetLiveObjectCount();
  EXPECT_NE(overlayline(dc_, 100, 100, 300, 400, 0, 0, 0, 30), 0);
  expectModes();
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_);
  const POINT p = position();
  EXPECT_EQ(p.x, 944);
  EXPECT_EQ(p.y, 1417);
  EXPECT_EQ(GetLiveObjectCount(), live);
}

TEST_F(OverlayState, TextLeavesColourAndSpacingAndGivesBackTheFont) {
  const int live = GetLiveObjectCount();
  EXPECT_NE(overlaytext(dc_, 100, 100, "abc", 0x1FF, 0x2FE, 0x3FD, kFace, 105, 55, 33, 0, 0, 0,
                        0, 0, 0),
            0);
  expectModes();
  // Colour and spacing stay as the latest text overlay set them. Spacing 66 x 600 / 2540 = 15.6
  // gives 15, not twice the 7 of spacing 33, because the cut comes after the conversion.
  EXPECT_EQ(GetTextColor(dc_), 0x00FDFEFFu);
  EXPECT_EQ(GetTextCharacterExtra(dc_), 7);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_);
  overlaytextu(dc_, 100, 100, "\xE3\x81\x82", 1, 2, 3, kFace, 105, 55, 66, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(GetTextColor(dc_), 0x00030201u);
  EXPECT_EQ(GetTextCharacterExtra(dc_), 15);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetLiveObjectCount(), live);
}

TEST_F(OverlayState, BitmapLeavesTheStretchModeAndNoObjects) {
  const std::string path = testing_support::outputPath("state.bmp");
  testing_support::writeFile(path, testing_support::makeMonoBmp(8, 8, [](int x, int) { return x < 4; }));
  const int live = GetLiveObjectCount();
  overlaybmp(dc_, 10, 10, 50, 50, path.c_str());
  expectModes();
  EXPECT_EQ(GetStretchBltMode(dc_), COLORONCOLOR);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font_);
  EXPECT_EQ(GetLiveObjectCount(), live);
}

}  // namespace

namespace {

// A bad picture has to be turned away before the drawing call, which leaves the same trace as a
// missing file: the five setup lines and nothing else.
TEST_F(BitmapTrace, BadFilesReachNoStretchDIBits) {
  for (const auto &bad : testing_support::badBitmapFiles()) {
    const std::string path = file(std::string("trace-bad-") + bad.name + ".bmp", bad.bytes);
    HDC dc = page(600, 600, 200, 200);
    Lines t = traceOf([&] { overlaybmp(dc, 0, 0, 100, 100, path.c_str()); });
    EXPECT_EQ(joined(t), kBmpSetup) << bad.name;
  }
}

}  // namespace
