// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace mailing {

// Output goes straight to a descriptor, or into a temporary file that commit() renames over the
// target and abandon() deletes. Both clear the descriptor and the temporary name. The destructor's
// abandon() therefore undoes an unfinished run but does nothing after commit().
OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string &path) {
  path_ = path;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    return true;
  }
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY);
    ownFd_ = fd_ >= 0;
    return ownFd_;
  }
  std::string pattern = path + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) return false;
  ownFd_ = true;
  temporary_ = name.data();
  // mkstemp makes the file for its owner alone; the finished file gets the usual mode.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; with 022 a new file gets
  // 0644.
  umask(mask);
  fchmod(fd_, exists ? info.st_mode & 07777 : 0666 & ~mask);
  return true;
}

bool OutputFile::commit() {
  bool ok = true;
  if (ownFd_ && fd_ >= 0) ok = ::close(fd_) == 0;
  fd_ = -1;
  ownFd_ = false;
  if (!temporary_.empty()) {
    // A failed close can mean lost data, so the rename is then skipped and the earlier file stays.
    if (ok) ok = std::rename(temporary_.c_str(), path_.c_str()) == 0;
    const int saved = errno;
    if (!ok) std::remove(temporary_.c_str());
    errno = saved;
    temporary_.clear();
  }
  return ok;
}

void OutputFile::abandon() {
  if (ownFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownFd_ = false;
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

}  // namespace mailing
