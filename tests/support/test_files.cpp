// SPDX-License-Identifier: MIT
#include "test_files.h"

#include <sys/stat.h>

#include <cstdio>

#ifdef _WIN32
#include <direct.h>
// Gives tests their output and source paths and reads and writes whole files, with makeDirectory
// hiding the different directory calls of the two platforms. Output is kept apart by platform, so
// native and Windows runs in one working directory do not overwrite each other.
#define makeDirectory(path) _mkdir(path)
#else
#define makeDirectory(path) mkdir(path, 0755)
#endif

namespace testing_support {

std::string outputPath(const std::string &name) {
#ifdef _WIN32
  static const std::string folder = "test-output/win32";
#else
  static const std::string folder = "test-output/native";
#endif
  // Each call makes one level, so the parent comes first. The results are ignored because the
  // calls fail harmlessly once the folders exist.
  makeDirectory("test-output");
  makeDirectory(folder.c_str());
  return folder + "/" + name;
}

std::vector<unsigned char> readFile(const std::string &path) {
  std::vector<unsigned char> bytes;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

bool fileExists(const std::string &path) {
  struct stat st;
  // stat succeeds for a folder too.
  return stat(path.c_str(), &st) == 0;
}

void writeFile(const std::string &path, const std::vector<unsigned char> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  // Opening with "wb" has already emptied the file, so an empty vector needs no write.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string sourcePath(const std::string &relative) {
  return std::string(QUORVEL_SOURCE_DIR) + "/" + relative;
}

}  // namespace testing_support
