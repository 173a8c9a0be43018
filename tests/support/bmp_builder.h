// SPDX-License-Identifier: MIT
// Small BMP files for tests, built in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

// A monochrome file laid out like the library's barcode files: 14 + 40 header bytes, the
// two-entry palette (0 white, 1 black), pixel rows from offset 62, bottom row first when
// height is positive.  black(x, y) is asked with y counted from the top of the picture.
std::vector<unsigned char> makeMonoBmp(int width, int height,
                                       const std::function<bool(int x, int y)> &black);

// A 24-bit file without palette; colour(x, y) gives 0x00RRGGBB, y from the top.
std::vector<unsigned char> makeRgbBmp(int width, int height,
                                      const std::function<uint32_t(int x, int y)> &colour);

// Little-endian field writers for tests that spoil a header on purpose.
void putU32(std::vector<unsigned char> &bytes, size_t offset, uint32_t value);
void putU16(std::vector<unsigned char> &bytes, size_t offset, uint16_t value);

}  // namespace testing_support

namespace testing_support {

struct NamedFile {
  const char *name;
  std::vector<unsigned char> bytes;
};

// Bitmap files that must not be drawn: each spoils one thing of an otherwise good
// 64 x 16 monochrome picture (truncated, offset past the end, absurd sizes, zero width,
// a 12-byte core header, a huge colour count, ...).
std::vector<NamedFile> badBitmapFiles();

}  // namespace testing_support
