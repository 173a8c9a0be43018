// SPDX-License-Identifier: MIT
#include "picture_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

PictureOutput::PictureOutput(const char *target) : toStdout_(std::strcmp(target, "-") == 0) {
  if (!toStdout_) {
    path_ = target;
    return;
  }
  const char *folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/quorvel-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp makes the file exclusively and readable by this user only, so nobody can put
  // another file in its place before the library opens it by name.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error_ = errno;
    return;
  }
  close(fd);
  path_ = name.data();
}

PictureOutput::~PictureOutput() {
  if (toStdout_ && !path_.empty()) std::remove(path_.c_str());
}

std::string PictureOutput::shownName() const {
  return toStdout_ ? std::string("standard output") : "'" + path_ + "'";
}

bool PictureOutput::deliver() {
  if (!toStdout_) return true;
  std::FILE *in = std::fopen(path_.c_str(), "rb");
  if (!in) {
    error_ = errno;
    return false;
  }
  char buffer[65536];
  size_t n;
  bool ok = true;
  errno = 0;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    ok = std::fwrite(buffer, 1, n, stdout) == n;
  if (ok && std::ferror(in)) ok = false;
  if (ok && std::fflush(stdout) != 0) ok = false;
  if (!ok) error_ = errno;
  std::fclose(in);
  return ok;
}
