// SPDX-License-Identifier: MIT
// The layer's pixels against pixels that GDI drew: the same scenes were drawn once with
// gdi32 under Wine into an 80 x 60 memory bitmap and recorded here row by row.  Lines,
// rectangles in both graphics modes and stretched pictures must match them exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "quorvel_platform.h"

namespace {

// A recorded row: '.' white, 'r' red, 'b' blue, 'k' black, 'g' green; rows not listed
// and the columns after the text are white.
struct Row {
  // Used directly as an index into the 60 expected rows, so it must lie in 0 to 59.
  int y;
  // Column 0 is the first character. A text longer than 80 characters would make the expected row
  // longer than the page is wide, and the comparison would fail.
  const char *pixels;
};

// A line leaves out its end point. Row 5 is red in columns 5 to 15: columns 5 to 14 come from the
// line to (15, 5), and column 15 is the first pixel of the next line, which climbs to row 2 and
// stops short of its end at row 1.
const Row kLines[] = {
    {2, "...............r"},
    {3, "...............r"},
    {4, "...............r"},
    {5, ".....rrrrrrrrrrr......................................................r"},
    {6, "......................................................................r"},
    {7, ".....................................................................r"},
    {8, ".....................................................................r"},
    {9, ".....................................................................r"},
    {10, ".....................................................................r"},
    {11, "....................................................................r"},
    {12, "....................................................................r"},
    {13, "....................................................................r"},
    {14, "...................................................................r"},
    {15, "...................................................................r"},
    {16, "...................................................................r"},
    {17, "...................................................................r"},
    {18, "..................................................................r"},
    {19, "..................................................................r"},
    {20, "..................................................................r"},
    {21, ".................................................................r"},
    {22, ".................................................................r"},
    {23, ".................................................................r"},
    {24, ".................................................................r"},
    {25, "................................................................r"},
    {26, "................................................................r"},
    {27, "................................................................r"},
    {28, "...............................................................r"},
    {29, "...............................................................r"},
    {30, "..............................r................................r"},
    {31, "...............................r...............................r"},
    {32, "................................r.............................r"},
    {33, ".................................r............................r"},
    {34, "..................................r...........................r"},
    {35, ".............................................................r"},
    {36, ".............................................................r"},
    {37, ".............................................................r"},
    {38, ".............................................................r"},
    {39, "............................................................r"},
    {40, "........................................rr"},
    {41, "..........................................rrrr"},
    {42, "..............................................rrr"},
    {43, ".................................................r"},
    {46, "..................................................................r"},
    {47, "...................................................................r"},
    {48, "....................................................................r"},
    {49, ".....................................................................r"},
    {50, "rrrrr.................................................................r"},
    {51, ".....rrrrrrrr..........................................................r"},
    {52, ".............rrrrrrrrr..................................................r"},
    {53, "......................rrrrrrrrr..........................................r"},
    {54, "...............................rrrrrrrr...................................r"},
    {55, ".......................................rrrrrrrrr...........................r"},
    {56, "................................................rrrrrrrr....................r"},
    {57, "........................................................rrrr.................r"},
    {58, "..............................................................................r"},
    {59, "...............................................................................r"},
};
// Columns 7 to 39 of rows 9 to 16 hold the plain picture, with each source pixel 3 wide and 4
// high. Rows 23 to 30 hold the same picture upside down. The mirrored one lies in columns 49 to
// 70, the top-down one starts at column 45 of row 45, and the 13 x 5 one starts at column 45 of
// row 30.
const Row kPictures[] = {
    {9, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {10, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {11, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {12, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {13, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {14, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {15, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {16, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {20, ".................................................kkkk....kk..kkkk..kk"},
    {21, ".................................................kkkk....kk..kkkk..kk"},
    {22, ".................................................kk..kkkk..kk....kk..kk"},
    {23, ".......kkk...kkk......kkk...kkkkkk...kkk.........kk..kkkk..kk....kk..kk"},
    {24, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {25, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {26, ".......kkk...kkk......kkk...kkkkkk...kkk"},
    {27, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {28, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {29, "..........kkk...kkkkkk...kkk......kkkkkk"},
    {30, "..........kkk...kkkkkk...kkk......kkkkkk......k..kk.k...kk"},
    {31, "..............................................k..kk.k...kk"},
    {32, "..............................................k..kk.k...kk"},
    {33, ".............................................k.kk..k.kkk.k"},
    {34, ".............................................k.kk..k.kkk.k"},
    {45, ".............................................kkk...kkk......kkk...kkkkkk...kkk"},
    {46, ".............................................kkk...kkk......kkk...kkkkkk...kkk"},
    {47, ".............................................kkk...kkk......kkk...kkkkkk...kkk"},
    {48, ".............................................kkk...kkk......kkk...kkkkkk...kkk"},
    {49, "................................................kkk...kkkkkk...kkk......kkkkkk"},
    {50, "................................................kkk...kkkkkk...kkk......kkkkkk"},
    {51, "................................................kkk...kkkkkk...kkk......kkkkkk"},
    {52, "................................................kkk...kkkkkk...kkk......kkkkkk"},
};
// In the compatible mode the right and bottom edges are left out: the corners (10, 5) and (20, 12)
// give columns 10 to 19 and rows 5 to 11.
const Row kRectangles[] = {
    {5, "..........rrrrrrrrrr..........rrrrrrrrrr"},
    {6, "..........rbbbbbbbbr..........rbbbbbbbbr"},
    {7, "..........rbbbbbbbbr..........rbbbbbbbbr"},
    {8, "..........rbbbbbbbbr..........rbbbbbbbbr"},
    {9, "..........rbbbbbbbbr..........rbbbbbbbbr"},
    {10, "..........rbbbbbbbbr..........rbbbbbbbbr"},
    {11, "..........rrrrrrrrrr..........rrrrrrrrrr"},
};
// In the advanced mode the same two calls include the right and bottom edges, so each rectangle
// grows by one column and one row: columns 10 to 20, rows 5 to 12.
const Row kRectanglesAdvanced[] = {
    {5, "..........rrrrrrrrrrr.........rrrrrrrrrrr"},
    {6, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {7, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {8, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {9, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {10, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {11, "..........rbbbbbbbbbr.........rbbbbbbbbbr"},
    {12, "..........rrrrrrrrrrr.........rrrrrrrrrrr"},
};

// A COLORREF keeps red in its lowest byte, while the page's pixels keep blue there. The red pen's
// 0x0000FF is therefore read back as 0xFF0000, the value that pixelLetter turns into 'r'.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;  // as COLORREF values

char pixelLetter(uint32_t rgb) {
  // The top byte is not part of the colour and must not influence the letter.
  switch (rgb & 0xFFFFFF) {
    case 0xFFFFFF: return '.';
    case 0xFF0000: return 'r';
    case 0x0000FF: return 'b';
    case 0x000000: return 'k';
    case 0x00FF00: return 'g';
    // No recorded row contains '?', so a blended or otherwise unexpected colour always shows up as
    // a mismatch.
    default: return '?';
  }
}

struct Scene {
  const char *name;
  int graphicsMode;
  // Draws on the given device context and appends each object it creates to the vector. The test
  // deletes those objects once they are no longer selected.
  void (*draw)(HDC, std::vector<HGDIOBJ> &);
  const Row *rows;
  size_t rowCount;
};

// Creates a solid pen, records it for deletion and selects it. The pen it replaces is not
// remembered; the test selects the stock pen again at the end.
HGDIOBJ pen(HDC dc, std::vector<HGDIOBJ> &made, int width, COLORREF c) {
  HPEN p = CreatePen(PS_SOLID, width, c);
  made.push_back(p);
  SelectObject(dc, p);
  return p;
}

void drawLines(HDC dc, std::vector<HGDIOBJ> &made) {
  // Width 0 asks GDI for a line one pixel thick.
  pen(dc, made, 0, kRed);
  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 15, 5);
  // LineTo leaves the current position at its end point, so this line goes on from (15, 5) without
  // another MoveToEx.
  LineTo(dc, 15, 1);
  MoveToEx(dc, 30, 30, nullptr);
  LineTo(dc, 35, 35);
  MoveToEx(dc, 0, 50, nullptr);
  // A shallow line has one pixel per column: 60 columns spread over rows 50 to 57, with 5 pixels
  // in the first row, 4 in the last and 8 or 9 in those between. The end point (60, 57) stays
  // white.
  LineTo(dc, 60, 57);
  MoveToEx(dc, 70, 5, nullptr);
  // A steep line has one pixel per row instead, here rows 5 to 39, while the column falls from 70
  // to 60.
  LineTo(dc, 60, 40);
  MoveToEx(dc, 79, 59, nullptr);
  // Drawn up and to the left, so the end point left out is the upper one: the last pixel is (66,
  // 46), not (65, 45).
  LineTo(dc, 65, 45);
  MoveToEx(dc, 40, 40, nullptr);
  LineTo(dc, 50, 43);
}

void drawRectangles(HDC dc, std::vector<HGDIOBJ> &made) {
  pen(dc, made, 1, kRed);
  HBRUSH b = CreateSolidBrush(kBlue);
  made.push_back(b);
  SelectObject(dc, b);
  Rectangle(dc, 10, 5, 20, 12);
  // The corners are given in reverse order, right before left and bottom before top. The result
  // must have the same size as the first rectangle, in columns 30 to 39 in the compatible mode.
  Rectangle(dc, 40, 12, 30, 5);
}

void drawPictures(HDC dc, std::vector<HGDIOBJ> &) {
  // This mode repeats or drops whole source pixels and never blends them, so the page keeps to
  // pure black and white.
  SetStretchBltMode(dc, COLORONCOLOR);
  struct {
    BITMAPINFOHEADER h;
    // A one-bit picture needs two colours directly after its header. BITMAPINFO declares room for
    // one, hence this struct and the cast below.
    RGBQUAD c[2];
  } bi{};
  bi.h.biSize = 40;
  bi.h.biWidth = 11;
  bi.h.biHeight = 2;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 1;
  bi.c[0] = {0, 0, 0, 0};
  bi.c[1] = {255, 255, 255, 0};
  // Each row is padded to four bytes, of which 11 pixels use the first 11 bits. 0x5A 0x40 reads 0
  // 1 0 1 1 0 1 0 0 1 0, and a 0 bit is black, so source columns 0, 2, 5, 7, 8 and 10 are black.
  const unsigned char bits[8] = {0x5A, 0x40, 0, 0, 0xA5, 0x80, 0, 0};  // bottom row first
  const BITMAPINFO *info = reinterpret_cast<const BITMAPINFO *>(&bi);
  EXPECT_EQ(StretchDIBits(dc, 7, 9, 33, 8, 0, 0, 11, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
  // A negative width mirrors the picture. It runs leftwards from column 70, which is itself
  // filled, to column 49, two columns for each source pixel.
  EXPECT_EQ(StretchDIBits(dc, 70, 20, -22, 4, 0, 0, 11, 2, bits, info, DIB_RGB_COLORS, SRCCOPY),
            2);
  // A negative height turns the picture over: it fills rows 30 up to 23, so the row stored first
  // ends up on top.
  EXPECT_EQ(StretchDIBits(dc, 7, 30, 33, -8, 0, 0, 11, 2, bits, info, DIB_RGB_COLORS, SRCCOPY),
            2);
  // A negative height in the header marks the rows as stored from the top down.
  bi.h.biHeight = -2;
  // A negative source height is refused here: the call answers 0, and columns 7 to 39 of rows 45
  // to 52 stay white.
  EXPECT_EQ(StretchDIBits(dc, 7, 45, 33, 8, 0, 0, 11, -2, bits, info, DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(dc, 45, 45, 33, 8, 0, 0, 11, 2, bits, info, DIB_RGB_COLORS, SRCCOPY),
            2);
  bi.h.biHeight = 2;
  // Neither side is a whole multiple of the source. 11 columns become 13, so two of them are
  // doubled, such as source column 2 in columns 47 and 48. The 2 rows become 5: the upper takes
  // rows 30 to 32, the lower 33 and 34.
  EXPECT_EQ(StretchDIBits(dc, 45, 30, 13, 5, 0, 0, 11, 2, bits, info, DIB_RGB_COLORS, SRCCOPY),
            2);
}

const Scene kScenes[] = {
    {"one-pixel lines in every direction", GM_COMPATIBLE, drawLines, kLines, std::size(kLines)},
    {"rectangles", GM_COMPATIBLE, drawRectangles, kRectangles, std::size(kRectangles)},
    {"rectangles in the advanced mode", GM_ADVANCED, drawRectangles, kRectanglesAdvanced,
     std::size(kRectanglesAdvanced)},
    {"stretched, mirrored and top-down pictures", GM_COMPATIBLE, drawPictures, kPictures,
     std::size(kPictures)},
};

TEST(GdiReference, PagesMatchWhatGdiDrewPixelForPixel) {
  for (const Scene &scene : kScenes) {
    SCOPED_TRACE(scene.name);
    std::vector<std::string> expected(60, std::string(80, '.'));
    for (size_t i = 0; i < scene.rowCount; ++i) {
      const std::string text = scene.rows[i].pixels;
      // Replaces just the start of the row, so the columns after the recorded text keep their
      // white.
      expected[scene.rows[i].y].replace(0, text.size(), text);
    }
    HDC dc = CreatePageDC(80, 60, 96, 96);
    ASSERT_NE(dc, nullptr);
    // Must come before drawing, because the mode decides whether a rectangle includes its right
    // and bottom edges.
    SetGraphicsMode(dc, scene.graphicsMode);
    std::vector<HGDIOBJ> made;
    scene.draw(dc, made);
    int w, h, stride;
    const uint32_t *px = GetPagePixels(dc, &w, &h, &stride);
    for (int y = 0; y < 60; ++y) {
      std::string row;
      // The stride counts bytes and the pixels are four bytes each, so a quarter of it is the step
      // from one row to the next.
      for (int x = 0; x < 80; ++x) row += pixelLetter(px[y * (stride / 4) + x]);
      EXPECT_EQ(row, expected[y]) << "row " << y;
    }
    // The scene's pen and brush have to leave the device context first, since an object deleted
    // while selected lives on until it is deselected.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : made) DeleteObject(o);
    DeleteDC(dc);
  }
}

}  // namespace
