// SPDX-License-Identifier: MIT
// Pixels that the Linux drawing layer puts on a page: GDI's shape geometry, pens, brushes,
// pies and device-independent pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quorvel_platform.h"
#include "test_files.h"

namespace {

// Draws through GDI calls on in-memory pages, then reads the pixels back and compares them with
// exact positions, counts or colours. The fixture gives each of its tests a fresh 80 by 60 page at
// 96 dpi. Its pen and brush helpers create, record and select objects, and its reading helpers
// look at whatever page hdc names at that moment. Tests that need another size or a clean page
// create one themselves and delete it before they end. Pictures for StretchDIBits are built byte
// by byte in memory from rows of upright colours, so the expected pixels come from the same rows.
// Pens and brushes are replaced by stock objects before they are deleted.
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000, RED = 0xFF0000, BLUE = 0x0000FF,
                   G_ = 0x00FF00, Y_ = 0xFFFF00;

// COLORREF is 0x00BBGGRR; page pixels are 0x00RRGGBB.
constexpr COLORREF colorRef(uint32_t rgb) {
  // Red and blue change places and green stays in the middle: RED, 0xFF0000, becomes 0x0000FF and
  // BLUE becomes 0xFF0000.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

class Page : public ::testing::Test {
 protected:
  void SetUp() override {
    hdc = CreatePageDC(80, 60, 96, 96);
    // A fatal assertion here keeps the test body from running, so the tests can use hdc without
    // checking it.
    ASSERT_NE(hdc, nullptr);
  }
  void TearDown() override {
    // Stock objects go in first because GDI objects must not be deleted while a device context
    // still has them selected. The page itself goes last.
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : made) DeleteObject(o);
    DeleteDC(hdc);
  }
  // Stride is in bytes, hence the division by 4, and the top byte of a pixel is masked off. A
  // point off the page gives 0xDEADBEEF, which has bits above the low 24 and so can never equal a
  // colour that a test looks for.
  uint32_t at(int x, int y) {
    int w, h, stride;
    const uint32_t *p = GetPagePixels(hdc, &w, &h, &stride);
    if (!p || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    return p[y * (stride / 4) + x] & 0xFFFFFF;
  }
  // The columns of row y (or rows of column x) that hold the colour.
  std::vector<int> inRow(int y, uint32_t colour) {
    // Columns are collected in ascending order, so front() and back() are the leftmost and
    // rightmost match. Comparing the whole list with a span also shows that there is no gap
    // between them.
    std::vector<int> xs;
    for (int x = 0; x < 80; ++x)
      if (at(x, y) == colour) xs.push_back(x);
    return xs;
  }
  std::vector<int> inColumn(int x, uint32_t colour) {
    std::vector<int> ys;
    for (int y = 0; y < 60; ++y)
      if (at(x, y) == colour) ys.push_back(y);
    return ys;
  }
  // Counts over the whole page, which catches stray pixels that a check of single rows or columns
  // would miss.
  int count(uint32_t colour) {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) n += at(x, y) == colour;
    return n;
  }
  // The pen is recorded in made before it is selected, so TearDown deletes it even if the test
  // fails early. The recording order matters where a test picks objects out of made by index.
  void pen(int width, uint32_t rgb) {
    HPEN p = CreatePen(PS_SOLID, width, colorRef(rgb));
    made.push_back(p);
    SelectObject(hdc, p);
  }
  void brush(uint32_t rgb) {
    HBRUSH b = CreateSolidBrush(colorRef(rgb));
    made.push_back(b);
    SelectObject(hdc, b);
  }
  // Both ends are included: span(10, 19) holds ten numbers. A from greater than to gives an empty
  // list.
  static std::vector<int> span(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  }

  // The page that the helpers draw on and read. A test may point it at another page for a while,
  // but must put the first one back, since TearDown deletes the one found here.
  HDC hdc = nullptr;
  // Objects from pen() and brush() in order of creation, owned by the fixture until TearDown.
  std::vector<HGDIOBJ> made;
};

TEST_F(Page, StartsWhite) {
  int w = 0, h = 0, stride = 0;
  ASSERT_NE(GetPagePixels(hdc, &w, &h, &stride), nullptr);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 60);
  // Rows follow each other without padding, four bytes a pixel.
  EXPECT_EQ(stride, 80 * 4);
  EXPECT_EQ(count(WHITE), 80 * 60);
}

TEST_F(Page, RectangleCoversItsBoxWithoutTheRightColumnAndBottomRow) {
  pen(1, RED);
  brush(BLUE);
  // The box from (10, 5) to (20, 12) covers columns 10 to 19 and rows 5 to 11. The outline takes
  // two rows of ten and two columns of five more, 30 pixels, and leaves 8 by 5 for the brush.
  ASSERT_TRUE(Rectangle(hdc, 10, 5, 20, 12));
  EXPECT_EQ(inRow(5, RED), span(10, 19));
  EXPECT_EQ(inRow(11, RED), span(10, 19));
  EXPECT_EQ(inColumn(10, RED), span(5, 11));
  EXPECT_EQ(inColumn(19, RED), span(5, 11));
  EXPECT_EQ(inRow(8, BLUE), span(11, 18));
  EXPECT_EQ(count(BLUE), 8 * 5);
  EXPECT_EQ(count(RED), 2 * 10 + 2 * 5);

  // The same box given with its corners swapped draws the same pixels.
  HDC first = hdc;
  hdc = CreatePageDC(80, 60, 96, 96);
  // made[0] is the red pen and made[1] the blue brush, because pen() was called before brush().
  SelectObject(hdc, made[0]);
  SelectObject(hdc, made[1]);
  Rectangle(hdc, 20, 12, 10, 5);
  int w, h, stride;
  const uint32_t *a = GetPagePixels(first, &w, &h, &stride);
  const uint32_t *b = GetPagePixels(hdc, &w, &h, &stride);
  // One stride and height serve both buffers, as the two pages have the same size. The comparison
  // covers every byte, the unused top byte of each pixel included.
  EXPECT_EQ(std::memcmp(a, b, size_t(stride) * h), 0);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteDC(hdc);
  // The second page is gone by now, so TearDown must find the first one here again.
  hdc = first;
}

TEST_F(Page, AdvancedGraphicsModeRectangleIncludesItsRightColumnAndBottomRow) {
  SetGraphicsMode(hdc, GM_ADVANCED);
  pen(1, RED);
  brush(BLUE);
  // The same box as in the compatible mode now spans columns 10 to 20 and rows 5 to 12, 11 by 8
  // pixels, which leaves 9 by 6 inside the outline.
  Rectangle(hdc, 10, 5, 20, 12);
  EXPECT_EQ(inRow(5, RED), span(10, 20));
  EXPECT_EQ(inColumn(20, RED), span(5, 12));
  EXPECT_EQ(count(BLUE), 9 * 6);
  // Without rounding a RoundRect is that rectangle; shapes with curves keep their box.
  RoundRect(hdc, 30, 5, 40, 12, 0, 0);
  EXPECT_EQ(at(40, 5), RED);
  EXPECT_EQ(at(40, 12), RED);
  EXPECT_EQ(at(41, 5), WHITE);
  // With its right side at 61 the ellipse still ends at column 60, as it would in the compatible
  // mode.
  Ellipse(hdc, 50, 5, 61, 16);
  EXPECT_EQ(inRow(10, RED).back(), 60);
  // Switching back must restore the smaller box: the right column is 19 again, not 20.
  SetGraphicsMode(hdc, GM_COMPATIBLE);
  Rectangle(hdc, 10, 30, 20, 37);
  EXPECT_EQ(inRow(30, RED), span(10, 19));
}

TEST_F(Page, NullPenFillsOnePixelLessAndNullBrushFillsNothing) {
  SelectObject(hdc, GetStockObject(NULL_PEN));
  brush(BLUE);
  // An outlined box would reach column 19 and row 11. Without a pen the fill stops at column 18
  // and row 10, so 9 by 6 pixels are blue.
  Rectangle(hdc, 10, 5, 20, 12);
  EXPECT_EQ(inRow(5, BLUE), span(10, 18));
  EXPECT_EQ(inColumn(10, BLUE), span(5, 10));
  EXPECT_EQ(count(BLUE), 9 * 6);
  // Only the rectangle loses a column and a row: an ellipse fills its whole box.
  Ellipse(hdc, 30, 5, 51, 16);
  EXPECT_EQ(inRow(10, BLUE).back(), 50);
  EXPECT_EQ(inColumn(40, BLUE).back(), 15);

  pen(1, RED);
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, 40, 30, 50, 40);
  EXPECT_EQ(at(45, 35), WHITE);
  // The 10 by 10 box has two rows of ten and two columns of eight more, 36 pixels. The count has
  // to come before the ellipse, which adds red of its own.
  EXPECT_EQ(count(RED), 2 * 10 + 2 * 8) << "the outline only";
  Ellipse(hdc, 60, 30, 70, 40);
  EXPECT_EQ(at(65, 35), WHITE);
}

TEST_F(Page, PenWidthsStraddleTheOutline) {
  // A pen of width w starts w / 2 pixels, rounded down, before the edge at column 30 and runs for
  // w pixels. Width 7 covers 27 to 33, and width 4 covers 28 to 31, with the odd pixel on the
  // left. Width 0 draws one pixel, like width 1.
  struct Case { int width; int first, last; } cases[] = {
      {0, 30, 30}, {1, 30, 30}, {2, 29, 30}, {3, 29, 31}, {4, 28, 31}, {7, 27, 33}};
  for (const Case &c : cases) {
    SCOPED_TRACE("pen width " + std::to_string(c.width));
    HDC page = CreatePageDC(80, 60, 96, 96);
    HPEN p = CreatePen(PS_SOLID, c.width, colorRef(RED));
    SelectObject(page, p);
    SelectObject(page, GetStockObject(NULL_BRUSH));
    Rectangle(page, 30, 20, 60, 50);  // left edge at column 30, right edge at 59
    int w, h, stride;
    const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
    // Row 35 lies midway between the top and bottom edges, so even the widest pen shows just the
    // two sides there. Splitting the row at column 45 keeps them apart.
    std::vector<int> red;
    for (int x = 0; x < 45; ++x)
      if ((px[35 * (stride / 4) + x] & 0xFFFFFF) == RED) red.push_back(x);
    EXPECT_EQ(red, span(c.first, c.last));
    std::vector<int> rightRed;
    for (int x = 45; x < 80; ++x)
      if ((px[35 * (stride / 4) + x] & 0xFFFFFF) == RED) rightRed.push_back(x);
    // The right edge is at column 59, 29 columns after the left one, and its band leans to the
    // left in the same way, not mirrored.
    EXPECT_EQ(rightRed, span(c.first + 29, c.last + 29));
    SelectObject(page, GetStockObject(BLACK_PEN));
    DeleteObject(p);
    DeleteDC(page);
  }
}

TEST_F(Page, EllipseTouchesTheInnerEdgesOfItsBox) {
  pen(1, RED);
  brush(BLUE);
  // The box covers columns 10 to 40 and rows 10 to 30. Both sizes are odd, so the centre falls on
  // a pixel, and the row and column through it touch all four sides.
  Ellipse(hdc, 10, 10, 41, 31);  // centre (25, 20) in pixel terms
  EXPECT_EQ(inRow(20, RED).front(), 10);
  EXPECT_EQ(inRow(20, RED).back(), 40);
  EXPECT_EQ(inColumn(25, RED).front(), 10);
  EXPECT_EQ(inColumn(25, RED).back(), 30);
  EXPECT_EQ(at(25, 20), BLUE);
  EXPECT_EQ(at(11, 11), WHITE) << "the box's corner lies outside the ellipse";
  EXPECT_TRUE(inRow(9, RED).empty());
  EXPECT_TRUE(inRow(31, RED).empty());
  EXPECT_TRUE(inColumn(41, RED).empty());
}

TEST_F(Page, RoundRectRoundsOnlyItsCorners) {
  pen(1, RED);
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  // The last two arguments are the full width and height of the corner ellipse, so the corners
  // have radii of 8 and 5.
  RoundRect(hdc, 10, 10, 50, 40, 16, 10);
  EXPECT_EQ(at(10, 10), WHITE);
  EXPECT_EQ(at(49, 39), WHITE);
  EXPECT_EQ(at(30, 10), RED);
  EXPECT_EQ(at(30, 39), RED);
  EXPECT_EQ(at(10, 25), RED);
  EXPECT_EQ(at(49, 25), RED);
  // The straight part of the top edge ends where the corner ellipse begins.
  std::vector<int> top = inRow(10, RED);
  ASSERT_FALSE(top.empty());
  // The corner's curve ends near column 18, but it is so flat there that its last pixels already
  // lie in the top row. A range is therefore accepted instead of one column.
  EXPECT_GE(top.front(), 13);
  EXPECT_LE(top.front(), 16);
  EXPECT_EQ(at(11, 11), WHITE);
  // Without a corner size the shape is the rectangle.
  RoundRect(hdc, 60, 10, 70, 20, 0, 0);
  EXPECT_EQ(at(60, 10), RED);
  EXPECT_EQ(at(69, 19), RED);
}

TEST_F(Page, PieRunsCounterClockwiseFromTheFirstRayToTheSecond) {
  struct Case {
    const char *name;
    int x1, y1, x2, y2;
    bool upperRight, upperLeft, lowerLeft, lowerRight;
  } cases[] = {
      {"right to top", 40, 20, 20, 0, true, false, false, false},
      {"top to right", 20, 0, 40, 20, false, true, true, true},
      {"left to right", 0, 20, 40, 20, false, false, true, true},
      {"both on one ray", 40, 20, 60, 20, true, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HDC page = CreatePageDC(41, 41, 96, 96);
    HBRUSH b = CreateSolidBrush(colorRef(BLUE));
    SelectObject(page, b);
    SelectObject(page, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Pie(page, 0, 0, 41, 41, c.x1, c.y1, c.x2, c.y2));
    int w, h, stride;
    const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
    auto filled = [&](int x, int y) { return (px[y * (stride / 4) + x] & 0xFFFFFF) == BLUE; };
    // Each probe lies 8 pixels across and 8 down or up from the centre, well inside its quarter
    // and away from the rays, so rounding at the edges cannot change the result.
    EXPECT_EQ(filled(28, 12), c.upperRight);
    EXPECT_EQ(filled(12, 12), c.upperLeft);
    EXPECT_EQ(filled(12, 28), c.lowerLeft);
    EXPECT_EQ(filled(28, 28), c.lowerRight);
    SelectObject(page, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
    DeleteDC(page);
  }
}

TEST_F(Page, LineToStopsBeforeItsEndPointAndMovesThePosition) {
  pen(0, RED);
  MoveToEx(hdc, 5, 5, nullptr);
  LineTo(hdc, 15, 5);
  EXPECT_EQ(inRow(5, RED), span(5, 14));
  // This line starts at (15, 5), the point that the first one left out, and stops short of row 1,
  // so it adds rows 5 to 2.
  LineTo(hdc, 15, 1);  // upward from where the first line ended
  EXPECT_EQ(inColumn(15, RED), span(2, 5));
  MoveToEx(hdc, 30, 30, nullptr);
  LineTo(hdc, 35, 35);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(30 + i, 30 + i), RED) << i;
  EXPECT_EQ(at(35, 35), WHITE);
  // The two straight lines and the diagonal share no pixel, so their lengths of 10, 4 and 5 simply
  // add up.
  EXPECT_EQ(count(RED), 10 + 4 + 5);

  // A shallow slope puts exactly one pixel in each column.
  MoveToEx(hdc, 0, 50, nullptr);
  LineTo(hdc, 60, 57);
  // The line falls 7 rows over 60 columns. Looking at rows from 45 down leaves out the earlier red
  // lines.
  for (int x = 0; x < 60; ++x) {
    int inCol = 0;
    for (int y = 45; y < 60; ++y) inCol += at(x, y) == RED;
    EXPECT_EQ(inCol, 1) << x;
  }

  // A wide pen makes a band of its width; the null pen draws nothing.
  pen(5, BLUE);
  MoveToEx(hdc, 40, 10, nullptr);
  LineTo(hdc, 70, 10);
  // A width of 5 centred on row 10 covers rows 8 to 12.
  EXPECT_EQ(inColumn(55, BLUE), span(8, 12));
  SelectObject(hdc, GetStockObject(NULL_PEN));
  int before = count(WHITE);
  // Nothing is drawn, yet the current position still moves to the end point, as the check of (70,
  // 40) below shows.
  LineTo(hdc, 70, 40);
  EXPECT_EQ(count(WHITE), before);
  POINT p{};
  GetCurrentPositionEx(hdc, &p);
  EXPECT_EQ(p.x, 70);
  EXPECT_EQ(p.y, 40);
}

TEST_F(Page, LinesReachingFarBeyondThePageDrawTheirVisiblePart) {
  // Thin and wide, from far outside to far outside: only the part on the page is drawn,
  // the same pixels as the short line that lies on it.
  for (int width : {1, 3}) {
    SCOPED_TRACE("pen width " + std::to_string(width));
    HDC near = CreatePageDC(80, 60, 96, 96);
    HPEN p = CreatePen(PS_SOLID, width, colorRef(RED));
    SelectObject(hdc, p);
    SelectObject(near, p);
    MoveToEx(hdc, -2000000000, 30, nullptr);
    // The two ends are 4000000000 apart, more than a 32-bit signed integer holds.
    LineTo(hdc, 2000000000, 30);
    MoveToEx(hdc, 40, -2000000000, nullptr);
    LineTo(hdc, 40, 2000000000);
    // The short line starts and ends 20 or more pixels off the page, so the ends of the wide pen
    // do not show either.
    MoveToEx(near, -20, 30, nullptr);
    LineTo(near, 100, 30);
    MoveToEx(near, 40, -20, nullptr);
    LineTo(near, 40, 100);
    int w, h, stride;
    const uint32_t *a = GetPagePixels(hdc, &w, &h, &stride);
    const uint32_t *b = GetPagePixels(near, &w, &h, &stride);
    EXPECT_EQ(std::memcmp(a, b, size_t(stride) * h), 0);
    EXPECT_EQ(inRow(30, RED).size(), 80u);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(near, GetStockObject(BLACK_PEN));
    DeleteObject(p);
    DeleteDC(near);
  }
  // A steep thin line that crosses the page between two far points.
  pen(1, BLUE);
  // Both distances are 2000000000, so the slope is exactly 1 and the line is y = x + 10. It leaves
  // the page after column 49, at row 59.
  MoveToEx(hdc, -1000000000, -999999990, nullptr);
  LineTo(hdc, 1000000000, 1000000010);
  for (int x = 0; x < 50; ++x) EXPECT_EQ(at(x, x + 10), BLUE) << x;
}

// A picture in a buffer of exactly the size its header implies (so that AddressSanitizer
// sees any read beyond it), with a two-entry colour table for 1-bit pictures.
struct Picture {
  // The header with the colour table directly behind it, in one block as BITMAPINFO expects. The
  // pointer from bmi() holds as long as this vector is neither resized nor destroyed.
  std::vector<unsigned char> info;
  std::vector<unsigned char> bits;
  const BITMAPINFO *bmi() const { return reinterpret_cast<const BITMAPINFO *>(info.data()); }
};

// rows[r][c] is 0x00RRGGBB for the upright picture's row r (r = 0 at the top).
Picture makePicture(int depth, const std::vector<std::vector<uint32_t>> &rows, bool topDown,
                    uint32_t colour0 = BLACK, uint32_t colour1 = WHITE) {
  // Lays out the header, the colour table and the rows of pixels for the given depth. The rows
  // must not be empty and must all be as long as the first. For 1 bit, a pixel equal to colour1
  // gets index 1 and any other colour gets index 0.
  Picture p;
  const int width = int(rows[0].size()), height = int(rows.size());
  // Indexed pictures of 4 and 8 bits get a table of just the colours they use.
  std::vector<uint32_t> used;
  if (depth == 4 || depth == 8) {
    for (const auto &row : rows)
      for (uint32_t v : row)
        if (std::find(used.begin(), used.end(), v) == used.end()) used.push_back(v);
  }
  // One bit takes two entries of 4 bytes, while 24 and 32 bits have no table, since used stays
  // empty for them.
  p.info.assign(sizeof(BITMAPINFOHEADER) + (depth == 1 ? 8 : 4 * used.size()), 0);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // A negative height marks rows stored from the top down.
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = WORD(depth);
  h.biCompression = BI_RGB;
  // Zero for 1-bit pictures too, which in this format means a full table, here two entries.
  h.biClrUsed = DWORD(used.size());
  std::memcpy(p.info.data(), &h, sizeof h);
  for (size_t i = 0; i < used.size(); ++i) {
    unsigned char *entry = p.info.data() + sizeof h + 4 * i;
    // Table entries are stored as blue, green, red and a reserved byte, which stays 0.
    entry[0] = used[i] & 0xFF;
    entry[1] = (used[i] >> 8) & 0xFF;
    entry[2] = (used[i] >> 16) & 0xFF;
  }
  if (depth == 1) {
    unsigned char table[8] = {
        (unsigned char)(colour0), (unsigned char)(colour0 >> 8), (unsigned char)(colour0 >> 16), 0,
        (unsigned char)(colour1), (unsigned char)(colour1 >> 8), (unsigned char)(colour1 >> 16), 0};
    std::memcpy(p.info.data() + sizeof h, table, 8);
  }
  // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits need 15 bytes and take 16;
  // eleven pixels of 1 bit need 2 and take 4.
  const int stride = ((width * depth + 31) / 32) * 4;
  p.bits.assign(size_t(stride) * height, 0xA5);  // padding bytes must not show
  for (int r = 0; r < height; ++r) {
    // In a bottom-up picture the upright row 0 is stored last.
    unsigned char *row = p.bits.data() + size_t(topDown ? r : height - 1 - r) * stride;
    // The packed depths set their bits with OR, so the filler must be cleared from the bytes in
    // use first. The padding behind them keeps it.
    if (depth == 1) std::memset(row, 0, size_t((width + 7) / 8));
    if (depth == 4) std::memset(row, 0, size_t((width + 1) / 2));
    for (int c = 0; c < width; ++c) {
      uint32_t v = rows[r][c];
      if (depth == 1) {
        // The leftmost pixel is the highest bit of its byte: column 0 is 0x80 and column 9 is 0x40
        // of the second byte.
        if (v == colour1) row[c / 8] |= 0x80 >> (c % 8);
      } else if (depth == 4 || depth == 8) {
        unsigned index = unsigned(std::find(used.begin(), used.end(), v) - used.begin());
        if (depth == 8)
          row[c] = (unsigned char)index;
        else
          row[c / 2] |= (unsigned char)(index << ((c % 2) ? 0 : 4));
      } else {
        // At 32 bits the fourth byte keeps its 0xA5 filler, so a reader that took it for part of
        // the colour would be noticed.
        unsigned char *px = row + c * (depth / 8);
        px[0] = v & 0xFF;
        px[1] = (v >> 8) & 0xFF;
        px[2] = (v >> 16) & 0xFF;
      }
    }
  }
  return p;
}

TEST_F(Page, PicturesOfEachDepthAndRowOrderScaleByNearestNeighbour) {
  const uint32_t G = G_, Y = Y_;
  // The odd widths, 5 and 11, leave partly used bytes or padding at the end of the rows in every
  // depth but 32.
  const std::vector<std::vector<uint32_t>> colour = {
      {RED, G, BLUE, WHITE, BLACK}, {Y, BLACK, WHITE, RED, G}, {BLUE, BLUE, RED, Y, WHITE}};
  const std::vector<std::vector<uint32_t>> mono = {
      {BLACK, WHITE, BLACK, BLACK, WHITE, WHITE, BLACK, WHITE, BLACK, WHITE, WHITE},
      {WHITE, BLACK, WHITE, WHITE, BLACK, BLACK, WHITE, BLACK, WHITE, BLACK, BLACK}};
  struct Case { int depth; bool topDown; const std::vector<std::vector<uint32_t>> *rows; } cases[] = {
      {1, false, &mono}, {1, true, &mono}, {4, false, &colour}, {4, true, &colour},
      {8, false, &colour}, {8, true, &colour}, {24, false, &colour}, {24, true, &colour},
      {32, false, &colour}, {32, true, &colour}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + (c.topDown ? "-bit top-down" : "-bit bottom-up"));
    const auto &rows = *c.rows;
    const int sw = int(rows[0].size()), sh = int(rows.size());
    Picture pic = makePicture(c.depth, rows, c.topDown);
    HDC page = CreatePageDC(80, 60, 96, 96);
    // A black page shows that white picture pixels replace what was there.
    SelectObject(page, GetStockObject(BLACK_BRUSH));
    SelectObject(page, GetStockObject(NULL_PEN));
    // Without a pen the rectangle loses a column and a row, so 81 by 61 is what it takes to fill
    // 80 by 60.
    Rectangle(page, 0, 0, 81, 61);
    // Whole factors of 3 and 4 give each source pixel a block of its own, so plain division finds
    // the expected colour below.
    const int dw = sw * 3, dh = sh * 4;
    int lines = StretchDIBits(page, 7, 9, dw, dh, 0, 0, sw, sh, pic.bits.data(), pic.bmi(),
                              DIB_RGB_COLORS, SRCCOPY);
    // The result is the number of source rows, not of rows drawn on the page.
    EXPECT_EQ(lines, sh);
    int w, h, stride;
    const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
    int wrong = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) {
        // Pixels outside the box must still be black, so drawing past its edges counts as wrong
        // too.
        uint32_t want = BLACK;
        if (x >= 7 && x < 7 + dw && y >= 9 && y < 9 + dh) want = rows[(y - 9) / 4][(x - 7) / 3];
        wrong += (px[y * (stride / 4) + x] & 0xFFFFFF) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    DeleteDC(page);
  }
}

TEST_F(Page, PictureScaledByAnUnevenFactorKeepsSharpBars) {
  // Alternating one-pixel bars, stretched 282 -> 1062 as a barcode in a box is.
  std::vector<std::vector<uint32_t>> rows(2, std::vector<uint32_t>(282));
  for (int c = 0; c < 282; ++c) rows[0][c] = rows[1][c] = (c % 2) ? WHITE : BLACK;
  Picture pic = makePicture(1, rows, false);
  HDC page = CreatePageDC(1100, 20, 600, 600);
  ASSERT_EQ(StretchDIBits(page, 10, 5, 1062, 10, 0, 0, 282, 2, pic.bits.data(), pic.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  int w, h, stride;
  const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
  int bars = 0, grey = 0;
  // Starting from white lets the bar that begins at the very first column count.
  uint32_t last = WHITE;
  for (int x = 10; x < 1072; ++x) {
    uint32_t v = px[8 * (stride / 4) + x] & 0xFFFFFF;
    grey += v != BLACK && v != WHITE;
    if (v == BLACK && last != BLACK) ++bars;
    last = v;
    // Nearest neighbour: destination column x shows source column floor((x-10+0.5)*282/1062).
    uint32_t want = rows[0][size_t(((x - 10) + 0.5) * 282 / 1062)];
    EXPECT_EQ(v, want) << x;
  }
  EXPECT_EQ(grey, 0);
  // Half of the 282 source columns are black; a smaller count would mean that bars had been lost
  // or had merged.
  EXPECT_EQ(bars, 141);
  DeleteDC(page);
}

TEST_F(Page, SourceAndDestinationRectanglesFollowGdi) {
  // Negative destination sizes mirror; the box then ends at the given point, that
  // point's column or row included.
  Picture pic = makePicture(24, {{RED, BLUE}, {G_, Y_}}, false);
  // Width -4 from x 20 covers columns 17 to 20 mirrored, so the right-hand source column appears
  // on the left. The height is positive, so the rows stay upright.
  EXPECT_EQ(StretchDIBits(hdc, 20, 3, -4, 2, 0, 0, 2, 2, pic.bits.data(), pic.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  EXPECT_EQ(inRow(3, BLUE), span(17, 18));
  EXPECT_EQ(inRow(3, RED), span(19, 20));
  EXPECT_EQ(inRow(4, Y_), span(17, 18));
  EXPECT_EQ(StretchDIBits(hdc, 40, 12, 1, -3, 0, 0, 2, 2, pic.bits.data(), pic.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  // Rows 10..12 upside down; one column from two shows the right-hand one.
  EXPECT_EQ(inColumn(40, Y_), std::vector<int>{10});
  EXPECT_EQ(inColumn(40, BLUE), span(11, 12));

  // The source rectangle's y counts up from the bottom row, whatever the row order.
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    Picture p = makePicture(24, {{RED, RED}, {BLUE, BLUE}}, topDown);
    HDC page = CreatePageDC(8, 8, 96, 96);
    // Source row 1, counted from the bottom of two, is the red upper one, and it alone fills the
    // page.
    EXPECT_EQ(StretchDIBits(page, 0, 0, 8, 8, 0, 1, 2, 1, p.bits.data(), p.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    int w, h, stride;
    const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
    EXPECT_EQ(px[0] & 0xFFFFFF, RED) << "y 1 is the upper row";
    EXPECT_EQ(px[7 * (stride / 4) + 7] & 0xFFFFFF, RED);
    // A negative source height from row 0 lies wholly below the picture: GDI draws
    // nothing and returns 0, for top-down pictures too.
    EXPECT_EQ(StretchDIBits(page, 0, 0, 8, 8, 0, 0, 2, -2, p.bits.data(), p.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(px[0] & 0xFFFFFF, RED);
    DeleteDC(page);
  }

  // A source rectangle reaching past the picture's right side leaves that part of the
  // box as it was, in every row.
  {
    Picture p = makePicture(24, {{RED, BLUE}, {G_, Y_}}, false);
    HDC page = CreatePageDC(8, 8, 96, 96);
    for (int y = 0; y < 8; y += 2) {  // black and white stripes
      MoveToEx(page, 0, y, nullptr);
      // LineTo leaves out its end point, so ending at 8 fills columns 0 to 7 of the even rows.
      LineTo(page, 8, y);
    }
    // Source columns 1 and 2 are asked for, but the picture ends after column 1. At 4 page columns
    // for each source column, x 0 to 3 show it and x 4 to 7 keep their stripes.
    EXPECT_EQ(StretchDIBits(page, 0, 0, 8, 8, 1, 0, 2, 2, p.bits.data(), p.bmi(),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    int w, h, stride;
    const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        uint32_t want = x >= 4 ? (y % 2 ? WHITE : BLACK) : (y < 4 ? BLUE : Y_);
        EXPECT_EQ(px[y * (stride / 4) + x] & 0xFFFFFF, want) << x << "," << y;
      }
    }
    DeleteDC(page);
  }

  // Enlarging 2 rows to 5 samples the rows from the bottom: the upper row gets three.
  Picture two = makePicture(24, {{RED}, {BLUE}}, false);
  HDC page = CreatePageDC(4, 8, 96, 96);
  StretchDIBits(page, 0, 0, 1, 5, 0, 0, 1, 2, two.bits.data(), two.bmi(), DIB_RGB_COLORS,
                SRCCOPY);
  int w, h, stride;
  const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
  // Counted from the bottom, the sample points are 0.2, 0.6, 1.0, 1.4 and 1.8. The middle one
  // falls exactly on the border and goes to the upper row; counting from the top would have given
  // it to the lower one.
  const uint32_t want[5] = {RED, RED, RED, BLUE, BLUE};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(px[y * (stride / 4)] & 0xFFFFFF, want[y]) << y;
  DeleteDC(page);
}

TEST_F(Page, UnsupportedPicturesDrawNothingAndReturnZero) {
  Picture good = makePicture(24, {{RED, BLUE}, {BLUE, RED}}, false);
  struct Case {
    const char *name;
    // Changes one header field of a valid picture, so that a refusal can come from nothing else.
    // Cases about the usage or the raster operation leave the header as it is.
    void (*spoil)(BITMAPINFOHEADER &);
    UINT usage;
    DWORD rop;
  } cases[] = {
      {"2-bit", [](BITMAPINFOHEADER &h) { h.biBitCount = 2; }, DIB_RGB_COLORS, SRCCOPY},
      {"16-bit", [](BITMAPINFOHEADER &h) { h.biBitCount = 16; }, DIB_RGB_COLORS, SRCCOPY},
      {"run-length", [](BITMAPINFOHEADER &h) { h.biCompression = 1; }, DIB_RGB_COLORS, SRCCOPY},
      {"bit fields", [](BITMAPINFOHEADER &h) { h.biCompression = 3; }, DIB_RGB_COLORS, SRCCOPY},
      {"short header", [](BITMAPINFOHEADER &h) { h.biSize = 12; }, DIB_RGB_COLORS, SRCCOPY},
      {"zero width", [](BITMAPINFOHEADER &h) { h.biWidth = 0; }, DIB_RGB_COLORS, SRCCOPY},
      {"negative width", [](BITMAPINFOHEADER &h) { h.biWidth = -2; }, DIB_RGB_COLORS, SRCCOPY},
      {"zero height", [](BITMAPINFOHEADER &h) { h.biHeight = 0; }, DIB_RGB_COLORS, SRCCOPY},
      {"two planes", [](BITMAPINFOHEADER &h) { h.biPlanes = 2; }, DIB_RGB_COLORS, SRCCOPY},
      {"palette indices", [](BITMAPINFOHEADER &) {}, 1, SRCCOPY},
      {"another raster operation", [](BITMAPINFOHEADER &) {}, DIB_RGB_COLORS, 0x00EE0086},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one case's change out of the next.
    Picture pic = good;
    BITMAPINFOHEADER h;
    std::memcpy(&h, pic.info.data(), sizeof h);
    c.spoil(h);
    std::memcpy(pic.info.data(), &h, sizeof h);
    EXPECT_EQ(StretchDIBits(hdc, 0, 0, 20, 20, 0, 0, 2, 2, pic.bits.data(), pic.bmi(),
                            c.usage, c.rop),
              0);
    // The cases share one page, so anything drawn by one of them would make the later checks fail
    // as well.
    EXPECT_EQ(count(WHITE), 80 * 60);
  }
  EXPECT_EQ(StretchDIBits(hdc, 0, 0, 20, 20, 0, 0, 2, 2, nullptr, good.bmi(), 0, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(hdc, 0, 0, 20, 20, 0, 0, 2, 2, good.bits.data(), nullptr, 0, SRCCOPY),
            0);
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 20, 20, 0, 0, 2, 2, good.bits.data(), good.bmi(), 0,
                          SRCCOPY),
            0);
  EXPECT_EQ(count(WHITE), 80 * 60);
}

TEST(PlatformPages, AnA4PageAt600DpiIsOneBufferOfItsPixels) {
  HDC page = CreatePageDC(4961, 7016, 600, 600);
  ASSERT_NE(page, nullptr);
  int w, h, stride;
  // About 139 million bytes: 4961 by 7016 pixels of 4 bytes.
  const uint32_t *px = GetPagePixels(page, &w, &h, &stride);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 4961);
  EXPECT_EQ(h, 7016);
  EXPECT_EQ(stride, 4961 * 4);
  HBRUSH b = CreateSolidBrush(0);
  SelectObject(page, b);
  // The box ends at the page's last pixel, (4960, 7015), and starts at row 6950, so row 6949 must
  // still be white.
  Rectangle(page, 4900, 6950, 4961, 7016);
  // The same buffer shows the drawing: no copy was handed out.
  EXPECT_EQ(GetPagePixels(page, nullptr, nullptr, nullptr), px);
  EXPECT_EQ(px[size_t(7015) * (stride / 4) + 4960] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[size_t(6949) * (stride / 4) + 4960] & 0xFFFFFF, 0xFFFFFFu);
  SelectObject(page, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
  EXPECT_TRUE(DeleteDC(page));
}

TEST_F(Page, SavedPngHoldsThePagePixels) {
  pen(3, RED);
  brush(BLUE);
  Ellipse(hdc, 5, 5, 60, 50);
  const std::string path = testing_support::outputPath("platform-page.png");
  ASSERT_TRUE(SavePagePNG(hdc, path.c_str()));
  std::vector<unsigned char> png = testing_support::readFile(path);
  // The signature takes 8 bytes and the complete IHDR chunk 25: length, type, 13 bytes of data and
  // checksum. The fixed offsets used below all lie within these 33.
  ASSERT_GT(png.size(), 33u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
  // PNG stores its numbers with the highest byte first.
  auto be32 = [&](size_t at) {
    return (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
           (uint32_t(png[at + 2]) << 8) | png[at + 3];
  };
  EXPECT_EQ(be32(16), 80u);
  EXPECT_EQ(be32(20), 60u);
  // A page of few colours is stored through a palette (here white, red and blue: 2 bits a
  // pixel), any other as 8-bit RGB; never with alpha.
  EXPECT_EQ(png[25], 3) << "colours through a palette";
  // One bit tells just two colours apart, so three need 2 bits. This also relies on the ellipse
  // having no blended edge colours.
  EXPECT_EQ(png[24], 2) << "bits per palette index";
  // A file that cannot be created is reported through the return value.
  EXPECT_FALSE(SavePagePNG(hdc, "/nonexistent-folder/page.png"));
}

}  // namespace

namespace {

TEST_F(Page, CoordinatesNearTheIntegerLimitsAreHandledSafely) {
  // Far beyond any page: nothing overflows (the sanitising build checks that), and a box
  // that encloses the page fills all of it.
  const int M = 2000000000;
  pen(5, RED);
  brush(BLUE);
  EXPECT_TRUE(Rectangle(hdc, -M, -M, M, M));
  // The outline lies far off the page even with a pen 5 wide, so no red shows.
  EXPECT_EQ(count(BLUE), 80 * 60);
  EXPECT_TRUE(Ellipse(hdc, -M, -M, M, M));
  EXPECT_TRUE(RoundRect(hdc, -M, -M, M, M, M, M));
  EXPECT_TRUE(Pie(hdc, -M, -M, M, M, M, 0, 0, -M));
  // Here the box is small and only the ray points are far away, which strains the angle
  // calculation instead of the box.
  EXPECT_TRUE(Pie(hdc, 10, 10, 20, 20, M, -M, -M, M));
  EXPECT_TRUE(Pie(hdc, -M, -M, M, M, -M, M, M, -M));
  Picture pic = makePicture(24, {{RED}}, false);
  // Starting at -M with size M, the box ends just before column 0 and row 0. Nothing of it is on
  // the page, yet the one source row is still reported.
  EXPECT_EQ(StretchDIBits(hdc, -M, -M, M, M, 0, 0, 1, 1, pic.bits.data(), pic.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            1);
  // INT32_MIN has no positive counterpart in 32 bits, so simply negating the source size would
  // overflow.
  EXPECT_EQ(StretchDIBits(hdc, 0, 0, 10, 10, 0, 0, INT32_MIN, INT32_MIN, pic.bits.data(),
                          pic.bmi(), DIB_RGB_COLORS, SRCCOPY),
            0);
}

}  // namespace
