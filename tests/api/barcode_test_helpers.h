// SPDX-License-Identifier: MIT
// Reading back the monochrome bitmap files that the barcode writers produce.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

namespace barcode_test {

using Bytes = std::vector<unsigned char>;

// "00 CC C0" -> {0x00, 0xCC, 0xC0}
inline Bytes hex(const std::string &text) {
  Bytes bytes;
  std::istringstream in(text);
  std::string item;
  while (in >> item) bytes.push_back(static_cast<unsigned char>(std::stoul(item, nullptr, 16)));
  return bytes;
}

inline Bytes repeat(unsigned char byte, size_t count) { return Bytes(count, byte); }

inline Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::uint32_t le32(const Bytes &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// The 62 bytes of header and palette for a picture of the given geometry.
inline Bytes expectedHeader(std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
  auto field = [](std::uint32_t v) {
    return Bytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                 static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  };
  return hex("42 4D") + field(62 + stride * height) + hex("00 00 00 00") + field(62) + field(40) +
         field(width) + field(height) + hex("01 00 01 00") + repeat(0, 16) + field(2) +
         field(0) + hex("FF FF FF 00 00 00 00 00");
}

// A file read back: geometry from its header, rows as stored (0 = bottom).
struct Picture {
  Bytes file;
  int width = 0;
  int height = 0;
  int stride = 0;

  bool valid() const { return file.size() >= 62; }
  Bytes row(int r) const {
    const size_t at = 62 + static_cast<size_t>(r) * stride;
    if (at + stride > file.size()) return {};
    return Bytes(file.begin() + at, file.begin() + at + stride);
  }
  bool black(int x, int storedRow) const {
    const Bytes r = row(storedRow);
    return (r[x / 8] >> (7 - x % 8)) & 1;
  }
};

inline Picture readPicture(const std::string &path) {
  Picture p;
  p.file = testing_support::readFile(path);
  if (!p.valid()) return p;
  p.width = static_cast<int>(le32(p.file, 18));
  p.height = static_cast<int>(le32(p.file, 22));
  p.stride = ((p.width + 31) / 32) * 4;
  return p;
}

// A file of this test's own (tests may run in parallel processes): the test's full name
// with `suffix`, inside the test program's output folder.
inline std::string testFile(const std::string &suffix = "") {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return testing_support::outputPath(name + suffix + ".bmp");
}

// A file with known content, to show that a failing call leaves it alone.
inline const Bytes &sentinel() {
  static const Bytes bytes = hex("53 45 4E 54 49 4E 45 4C");
  return bytes;
}

}  // namespace barcode_test
