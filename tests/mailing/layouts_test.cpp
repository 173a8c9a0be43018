// SPDX-License-Identifier: MIT
// Layouts: the shipped piece and sheet sizes, and where the n-th piece lands.
#include <gtest/gtest.h>

#include "layouts.h"

namespace {

using mailing::findLayout;
using mailing::placePiece;

TEST(Layouts, ShippedSheetsFitAndHaveTheirRealSizes) {
  struct Expected {
    const char *name;
    int pieceWidth, pieceHeight, sheetWidth, sheetHeight, columns, rows;
  };
  // Sizes are in tenths of a millimetre: 2100 x 2970 is an A4 sheet. Three pieces of 700 fill its
  // width exactly, and seven of 423 take 2961 of the 2970 in height.
  const Expected expected[] = {
      {"postcard", 1000, 1480, 1000, 1480, 1, 1},
      {"envelope-naga3", 1200, 2350, 1200, 2350, 1, 1},
      {"labels-a4-12", 864, 423, 2100, 2970, 2, 6},
      {"labels-a4-21", 700, 423, 2100, 2970, 3, 7},
  };
  for (const Expected &e : expected) {
    const mailing::Layout *l = findLayout(e.name);
    ASSERT_NE(l, nullptr) << e.name;
    EXPECT_EQ(l->pieceWidth, e.pieceWidth) << e.name;
    EXPECT_EQ(l->pieceHeight, e.pieceHeight) << e.name;
    EXPECT_EQ(l->sheetWidth, e.sheetWidth) << e.name;
    EXPECT_EQ(l->sheetHeight, e.sheetHeight) << e.name;
    EXPECT_EQ(l->columns, e.columns) << e.name;
    EXPECT_EQ(l->rows, e.rows) << e.name;
    std::string reason;
    EXPECT_TRUE(mailing::layoutFits(*l, reason)) << e.name << ": " << reason;
  }
  // "labels" is only the beginning of two shipped names; a lookup needs the whole name.
  EXPECT_EQ(findLayout("labels"), nullptr);
}

TEST(Layouts, PiecesFillSlotsAcrossThenDownThenTheNextSheet) {
  const mailing::Layout &l = *findLayout("labels-a4-21");
  struct Case {
    long long index;
    int start;
    long long page;
    int slot, top, left;
  };
  // The index counts from 0, the start slot, the slot and the page from 1. Piece 4760 from slot 1:
  // 4760 = 226 * 21 + 14, so page 227, slot 15. Offset 14 is row 4, column 2, which gives top 4 +
  // 4 * 423 = 1696 and left 2 * 700 = 1400. A later start slot shortens the first sheet only.
  const Case cases[] = {
      {0, 1, 1, 1, 4, 0},        {1, 1, 1, 2, 4, 700},     {3, 1, 1, 4, 427, 0},
      {20, 1, 1, 21, 2542, 1400}, {21, 1, 2, 1, 4, 0},     {0, 20, 1, 20, 2542, 700},
      {1, 20, 1, 21, 2542, 1400}, {2, 20, 2, 1, 4, 0},     {4760, 1, 227, 15, 1696, 1400},
  };
  for (const Case &c : cases) {
    const mailing::Placement p = placePiece(l, c.index, c.start);
    EXPECT_EQ(p.page, c.page) << c.index << " from slot " << c.start;
    EXPECT_EQ(p.slot, c.slot) << c.index << " from slot " << c.start;
    EXPECT_EQ(p.top, c.top) << c.index << " from slot " << c.start;
    EXPECT_EQ(p.left, c.left) << c.index << " from slot " << c.start;
  }
}

}  // namespace
