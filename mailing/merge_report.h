// SPDX-License-Identifier: MIT
// The per-row report of a mailing: one CSV line for every row of the list.
#pragma once

#include <cstdio>
#include <string>

#include "layouts.h"
#include "output_file.h"
#include "pieces.h"

namespace mailing {

class MergeReport {
 public:
  ~MergeReport();
  // Opens the report file and writes its header; false with the reason.
  bool open(const std::string &path, std::string &error);
  bool isOpen() const { return file_ != nullptr; }
  void placed(const Piece &piece, const Placement &placement);
  void skipped(const Piece &piece);
  // Writes out what is left; false when anything could not be written.
  bool finish(std::string &error);
  // Puts the finished report in place of an earlier one.
  bool commit(std::string &error);
  // Closes the file and leaves no report behind (an earlier one stays as it was).
  void abandon();

 private:
  void line(long long row, const char *status, const std::string &data, const std::string &page,
            const std::string &slot, const std::string &message);

  std::string path_;
  OutputFile output_;
  FILE *file_ = nullptr;
  bool failed_ = false;
};

}  // namespace mailing
