// SPDX-License-Identifier: MIT
#include "page_drawing.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>

namespace mailing {
namespace {

// Replays the prepared calls of each piece on a page. For each call, placedNumbers() shifts the
// position arguments that axisOf() recognises by name, then drawPage() chooses the library
// function by picture role first and function name second. Barcode pictures pass between the calls
// of one piece through a map in memory, so the call making a picture must come before the one
// placing it. The first failure ends the page, with what was drawn so far left on it.
enum class Axis { None, Vertical, Horizontal };

// Position arguments move with the piece's slot; everything else stays as written.
Axis axisOf(const char *parameter) {
  static const char *const vertical[] = {"top", "bottom", "startY", "endY"};
  static const char *const horizontal[] = {"left", "right", "startX", "endX"};
  for (const char *name : vertical)
    if (!std::strcmp(parameter, name)) return Axis::Vertical;
  for (const char *name : horizontal)
    if (!std::strcmp(parameter, name)) return Axis::Horizontal;
  return Axis::None;
}

}  // namespace

// The result has one entry per argument, strings included (as 0), so that its indices match the
// parameter positions used in drawPage().
std::vector<int> placedNumbers(const PieceCall &call, const Placement &placement) {
  const render::FunctionInfo &function = *call.source->function;
  std::vector<int> n(call.source->arguments.size());
  for (size_t i = 0; i < n.size(); ++i) {
    n[i] = call.number(i);
    const Axis axis = axisOf(function.names[i]);
    // In a slot whose top is 500, a "top" of 120 becomes 620; sizes, colours and the like match no
    // name in axisOf() and stay as they are.
    if (axis == Axis::Vertical) n[i] += placement.top;
    if (axis == Axis::Horizontal) n[i] += placement.left;
  }
  return n;
}

bool drawPage(HDC hdc, const PageJob &job, const std::string &templateFolder, std::string &error) {
  std::map<std::string, std::vector<unsigned char>> pictures;
  for (const PlacedPiece &placed : job.pieces) {
    // Pictures last for one piece only, so a piece cannot place a barcode made for the row before
    // it.
    pictures.clear();
    for (const PieceCall &call : placed.piece.calls) {
      const TemplateCall &source = *call.source;
      const render::FunctionInfo &function = *source.function;
      const std::vector<int> n = placedNumbers(call, placed.placement);
      auto s = [&](size_t i) { return call.string(i).c_str(); };
      // Held as a std::string so that the comparisons below compare characters, not pointers.
      const std::string name = function.name;
      auto fail = [&](const std::string &why) {
        error = "row " + std::to_string(placed.piece.row) + ", template line " +
                std::to_string(source.line) + ": " + name + " " + why;
        return false;
      };
      if (source.role == PictureRole::MakesCustomerBarcode) {
        std::vector<unsigned char> &picture = pictures[source.picture];
        // The first call, without a buffer, asks for the picture's size; the second fills a buffer
        // of that size.
        const int size = yubar02(s(0), nullptr, 0);
        if (size <= 0) return fail("refused the data (result " + std::to_string(size) + ")");
        picture.resize(static_cast<size_t>(size));
        const int result = yubar02(s(0), picture.data(), size);
        if (result != 0) return fail("failed (result " + std::to_string(result) + ")");
      } else if (source.role == PictureRole::MakesEan13) {
        std::vector<unsigned char> &picture = pictures[source.picture];
        const int size = barcode02(s(0), n[1], n[2], n[3], nullptr, 0);
        if (size <= 0) return fail("refused the digits (result " + std::to_string(size) + ")");
        picture.resize(static_cast<size_t>(size));
        const int result = barcode02(s(0), n[1], n[2], n[3], picture.data(), size);
        // Unlike yubar02 above, where anything but 0 is a failure, only a negative result counts
        // as one here.
        if (result < 0) return fail("failed (result " + std::to_string(result) + ")");
      } else if (name == "overlaybmp" && source.placesMadePicture) {
        const std::vector<unsigned char> &picture = pictures[source.picture];
        overlaybmp02(hdc, n[0], n[1], n[2], n[3], picture.data(), static_cast<int>(picture.size()));
      } else if (name == "overlaybmp") {
        std::string file = call.string(4);
        // Only a relative name gets the folder: "logo.bmp" with folder "/t" becomes "/t/logo.bmp",
        // while "/x/logo.bmp" is kept.
        if (!file.empty() && file[0] != '/' && !templateFolder.empty())
          file = templateFolder + "/" + file;
        // Tested before the call so that an unreadable picture ends in an error naming the row and
        // template line.
        if (access(file.c_str(), R_OK) != 0) return fail("cannot read " + file);
        overlaybmp(hdc, n[0], n[1], n[2], n[3], file.c_str());
      } else if (name == "overlaycircle") {
        overlaycircle(hdc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
      } else if (name == "overlayline") {
        overlayline(hdc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
      } else if (name == "overlaypie") {
        overlaypie(hdc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11],
                   n[12]);
      } else if (name == "overlayrect") {
        overlayrect(hdc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10]);
      } else if (name == "overlayrrect") {
        overlayrrect(hdc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
      } else if (name == "overlaytext") {
        overlaytext(hdc, n[0], n[1], s(2), n[3], n[4], n[5], s(6), n[7], n[8], n[9], n[10], n[11],
                    n[12], n[13], n[14], n[15]);
      } else if (name == "overlaytextu") {
        overlaytextu(hdc, n[0], n[1], s(2), n[3], n[4], n[5], s(6), n[7], n[8], n[9], n[10],
                     n[11], n[12], n[13], n[14], n[15]);
      } else {
        // A function added to the templates needs its own branch above, or its calls end the page
        // here.
        return fail("cannot be drawn on a page");
      }
    }
  }
  return true;
}

}  // namespace mailing
