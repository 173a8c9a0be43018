// SPDX-License-Identifier: MIT
// Regular files on Windows: the C library's streams, refusing what its fstat does not call a
// regular file (a folder, a device such as a console or printer port).
#include <sys/stat.h>

#include <cstdio>

#include "frame/regular_file.h"

namespace quorvel {
namespace {

bool isRegular(std::FILE *file, uint64_t *size) {
  struct _stati64 info;
  if (_fstati64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
  if (size) *size = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace

std::FILE *openRegularFileForReading(const char *fileName, uint64_t *size) {
  if (!fileName) return nullptr;
  std::FILE *file = std::fopen(fileName, "rb");
  if (file && !isRegular(file, size)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

std::FILE *openRegularFileForWriting(const char *fileName) {
  if (!fileName) return nullptr;
  // Opening a device for writing does not change it, so the check can follow the open.
  std::FILE *file = std::fopen(fileName, "wb");
  if (file && !isRegular(file, nullptr)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace quorvel
