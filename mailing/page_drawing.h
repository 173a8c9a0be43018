// SPDX-License-Identifier: MIT
// Drawing pages: each piece's calls made on a page's device context, moved to the piece's
// slot, exactly as a caller of the library would make them.
#pragma once

#include <string>
#include <vector>

#include "layouts.h"
#include "pieces.h"
#include "quorvel.h"
#include "quorvel_platform.h"

namespace mailing {

struct PlacedPiece {
  Piece piece;
  Placement placement;
};

struct PageJob {
  long long page = 0;  // from 1
  std::vector<PlacedPiece> pieces;
};

// The call's integer arguments with its positions moved to the piece's slot.
std::vector<int> placedNumbers(const PieceCall &call, const Placement &placement);

// Draws every piece of the page; false with the reason when a call failed.  Pages on
// different device contexts may be drawn on different threads at once.  The barcode
// pictures that pieces make are made in memory and drawn from there; picture files that the
// template names stand relative to templateFolder.
bool drawPage(HDC hdc, const PageJob &job, const std::string &templateFolder, std::string &error);

}  // namespace mailing
