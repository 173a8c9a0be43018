// SPDX-License-Identifier: MIT
// Where pieces land: the piece size, the sheet it is printed on and the grid of slots.
// Sizes are in tenths of a millimetre; slots count from 1, left to right, top to bottom.
#pragma once

#include <string>
#include <vector>

namespace mailing {

struct Layout {
  std::string name;
  int pieceWidth = 0, pieceHeight = 0;
  int sheetWidth = 0, sheetHeight = 0;
  int columns = 1, rows = 1;
  int pitchX = 0, pitchY = 0;        // from one slot's top left to the next one's
  int marginTop = 0, marginLeft = 0;  // the first slot's top left on the sheet
  int paperCode = 0;                  // the printer's paper code for the sheet

  int slotsPerSheet() const { return columns * rows; }
};

// The layouts known by name (postcard, envelope-naga3, labels-a4-12, labels-a4-21).
const std::vector<Layout> &knownLayouts();
const Layout *findLayout(const std::string &name);

// A single piece printed on a sheet of its own size.
Layout singlePieceLayout(int width, int height);

// Whether the slots fit on the sheet without overlapping; the reason when they do not.
bool layoutFits(const Layout &layout, std::string &reason);

// Where a piece lands: its page (from 1), its slot on that page (from 1) and the top left
// of the slot on the sheet.
struct Placement {
  long long page = 0;
  int slot = 0;
  int top = 0, left = 0;
};

// The placement of the piece with the given index (from 0) when the first sheet starts at
// slot firstSlot (from 1).
Placement placePiece(const Layout &layout, long long pieceIndex, int firstSlot);

}  // namespace mailing
