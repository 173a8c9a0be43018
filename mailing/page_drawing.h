// SPDX-License-Identifier: MIT
// Drawing pages: each piece's calls made on a page's device context, moved to the piece's
// slot, exactly as a caller of the library would make them.
#pragma once

#include <string>
#include <vector>

#include "layouts.h"
#include "pieces.h"
#include "quorvel.h"

namespace mailing {

struct PlacedPiece {
  Piece piece;
  Placement placement;
};

struct PageJob {
  long long page = 0;  // from 1
  std::vector<PlacedPiece> pieces;
};

// A private folder for the pictures that pieces make, removed with everything in it when
// the folder is destroyed.  Each drawing thread has names of its own in it.
class PictureFolder {
 public:
  PictureFolder();
  ~PictureFolder();
  PictureFolder(const PictureFolder &) = delete;
  PictureFolder &operator=(const PictureFolder &) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  // The file that holds a picture of a piece drawn by the given thread.
  std::string fileFor(int thread, const std::string &picture);
  // Removes the files made so far.
  void clear();

 private:
  std::string path_;
  std::vector<std::string> made_;
};

// Draws every piece of the page; false with the reason when a call failed.  Text calls are
// made one at a time across threads while the text layer is not safe from several threads.
bool drawPage(HDC hdc, const PageJob &job, PictureFolder &pictures, int thread,
              const std::string &templateFolder, std::string &error);

}  // namespace mailing
