// SPDX-License-Identifier: MIT
// Where a command writes a picture: the named file, or standard output for "-".  The
// library writes pictures to files by name, so for "-" it writes a private temporary file
// whose bytes then go to standard output.
#pragma once

#include <string>

class PictureOutput {
 public:
  explicit PictureOutput(const char *target);
  ~PictureOutput();
  PictureOutput(const PictureOutput &) = delete;
  PictureOutput &operator=(const PictureOutput &) = delete;

  bool toStandardOutput() const { return toStdout_; }
  // False when no temporary file could be made (errorNumber() says why).
  bool ready() const { return !path_.empty(); }
  // The file name to hand to the library.
  const char *path() const { return path_.c_str(); }
  // What the user named: the file, or "standard output".
  std::string shownName() const;
  // After a successful write: copies the picture to standard output (nothing to do for a
  // named file).  False, with errorNumber() set, when that copy fails.
  bool deliver();
  int errorNumber() const { return error_; }

 private:
  bool toStdout_;
  std::string path_;
  int error_ = 0;
};
