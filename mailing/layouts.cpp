// SPDX-License-Identifier: MIT
#include "layouts.h"

namespace mailing {
namespace {

// Paper codes as the printer device mode knows them.
constexpr int kPaperA4 = 9;
constexpr int kPaperJapanesePostcard = 43;
constexpr int kPaperChou3 = 73;

}  // namespace

const std::vector<Layout> &knownLayouts() {
  // name, piece, sheet, grid, pitch, first slot, paper
  static const std::vector<Layout> layouts = {
      // Japanese postcard, 100 x 148 mm, one a sheet.
      {"postcard", 1000, 1480, 1000, 1480, 1, 1, 1000, 1480, 0, 0, kPaperJapanesePostcard},
      // Long envelope no. 3 (naga-gata 3-go), 120 x 235 mm.
      {"envelope-naga3", 1200, 2350, 1200, 2350, 1, 1, 1200, 2350, 0, 0, kPaperChou3},
      // A4 sheet of 2 x 6 labels of 86.4 x 42.3 mm, edge to edge, centred.
      {"labels-a4-12", 864, 423, 2100, 2970, 2, 6, 864, 423, 216, 186, kPaperA4},
      // A4 sheet of 3 x 7 labels of 70 x 42.3 mm, edge to edge.
      {"labels-a4-21", 700, 423, 2100, 2970, 3, 7, 700, 423, 4, 0, kPaperA4},
  };
  return layouts;
}

const Layout *findLayout(const std::string &name) {
  for (const Layout &layout : knownLayouts())
    if (layout.name == name) return &layout;
  return nullptr;
}

Layout singlePieceLayout(int width, int height) {
  Layout layout;
  layout.name = "piece";
  layout.pieceWidth = layout.sheetWidth = layout.pitchX = width;
  layout.pieceHeight = layout.sheetHeight = layout.pitchY = height;
  return layout;
}

bool layoutFits(const Layout &l, std::string &reason) {
  if (l.pieceWidth <= 0 || l.pieceHeight <= 0 || l.sheetWidth <= 0 || l.sheetHeight <= 0) {
    reason = "piece and sheet sizes must be positive";
    return false;
  }
  if (l.columns < 1 || l.rows < 1 || l.columns > 100 || l.rows > 100) {
    reason = "a sheet holds 1 to 100 columns and rows";
    return false;
  }
  if ((l.columns > 1 && l.pitchX < l.pieceWidth) || (l.rows > 1 && l.pitchY < l.pieceHeight)) {
    reason = "the pitch is smaller than the piece, so pieces would overlap";
    return false;
  }
  const long long right = l.marginLeft + static_cast<long long>(l.columns - 1) * l.pitchX + l.pieceWidth;
  const long long bottom = l.marginTop + static_cast<long long>(l.rows - 1) * l.pitchY + l.pieceHeight;
  if (l.marginLeft < 0 || l.marginTop < 0 || right > l.sheetWidth || bottom > l.sheetHeight) {
    reason = "the slots reach past the sheet";
    return false;
  }
  return true;
}

Placement placePiece(const Layout &layout, long long pieceIndex, int firstSlot) {
  const long long perSheet = layout.slotsPerSheet();
  const long long overall = pieceIndex + (firstSlot - 1);
  Placement placement;
  placement.page = overall / perSheet + 1;
  const int index = static_cast<int>(overall % perSheet);
  placement.slot = index + 1;
  placement.left = layout.marginLeft + (index % layout.columns) * layout.pitchX;
  placement.top = layout.marginTop + (index / layout.columns) * layout.pitchY;
  return placement;
}

}  // namespace mailing
