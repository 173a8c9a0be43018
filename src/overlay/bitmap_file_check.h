// SPDX-License-Identifier: MIT
// What overlaybmp accepts from a bitmap file before it lets the drawing read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

struct BitmapFileLayout {
  bool usable = false;
  uint32_t pixelOffset = 0;  // from the start of the file
  int32_t width = 0;         // as stored
  int32_t height = 0;        // as stored; negative for rows stored top first
};

// Looks at a whole bitmap file held in memory (size bytes) and says whether everything the
// drawing will read lies inside it: the 14-byte file header, an information header of 40,
// 108 or 124 bytes, its colour table (biClrUsed entries, or 2^bitcount for up to 8 bits
// when that is 0) and, from the pixel-data offset on, every row that width, height and bit
// depth imply (rows padded to 4 bytes).  Only uncompressed 1, 4, 8, 24 and 32-bit pictures
// with a positive width and a non-zero height are usable.
BitmapFileLayout bitmapFileCheck(const unsigned char *block, size_t size);

}  // namespace quorvel
