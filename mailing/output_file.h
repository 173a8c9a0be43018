// SPDX-License-Identifier: MIT
// An output file that appears whole or not at all: a regular file (or a new one) is written
// under a temporary name beside it and renamed over it when finished, so a failed run leaves
// the earlier file as it was.  Anything else that already exists (a device, a pipe) and "-"
// (standard output) are written directly and never removed.
#pragma once

#include <string>

namespace mailing {

class OutputFile {
 public:
  ~OutputFile();
  // Opens the file for writing; false with errno set.
  bool open(const std::string &path);
  int descriptor() const { return fd_; }
  // Says that the descriptor was closed elsewhere (by fclose of a stream made on it).
  void descriptorClosed() {
    fd_ = -1;
    ownFd_ = false;
  }
  // Closes the descriptor and puts the file in place; false with errno set.
  bool commit();
  // Closes the descriptor and removes what was written under the temporary name.
  void abandon();
  const std::string &path() const { return path_; }

 private:
  std::string path_, temporary_;
  int fd_ = -1;
  bool ownFd_ = false;
};

}  // namespace mailing
