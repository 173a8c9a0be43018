// SPDX-License-Identifier: MIT
// Regular files on POSIX systems: opened without blocking (a FIFO without a writer or reader
// would otherwise hang the open), checked with fstat, then switched back to blocking reads
// and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "frame/regular_file.h"

namespace quorvel {
namespace {

// The descriptor when it is a regular file, back in blocking mode; closed otherwise.
int keepIfRegular(int fd, uint64_t *size) {
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // errno tells the caller why: a folder, or anything else that is no plain file.
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = reason;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  if (size) *size = static_cast<uint64_t>(info.st_size);
  return fd;
}

std::FILE *streamOf(int fd, const char *mode) {
  if (fd < 0) return nullptr;
  std::FILE *file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

}  // namespace

std::FILE *openRegularFileForReading(const char *fileName, uint64_t *size) {
  if (!fileName) return nullptr;
  const int fd = keepIfRegular(open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC), size);
  return streamOf(fd, "rb");
}

std::FILE *openRegularFileForWriting(const char *fileName) {
  if (!fileName) return nullptr;
  // Not truncated on open: only once it is known to be a regular file.
  int fd = keepIfRegular(open(fileName, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666), nullptr);
  if (fd >= 0 && ftruncate(fd, 0) != 0) {
    close(fd);
    fd = -1;
  }
  return streamOf(fd, "wb");
}

}  // namespace quorvel
