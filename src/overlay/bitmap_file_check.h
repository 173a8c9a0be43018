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
  uint64_t extent = 0;       // bytes from the start of the file to the end of what is drawn
};

// The bytes of a file's start that bitmapFileHead needs: the 14-byte file header and the
// fields of the information header.
constexpr size_t kBitmapHeadSize = 14 + 40;

// More pixel data than any printable picture holds (1 GiB) is refused outright.
constexpr uint64_t kMaxBitmapPixelBytes = uint64_t{1} << 30;

// Looks at the start of a bitmap file (head, headSize bytes, at least kBitmapHeadSize to be
// usable) whose whole size is fileSize, and says whether the headers describe a picture
// that the file can hold: the "BM" signature, an information header of 40, 108 or 124
// bytes, an uncompressed 1, 4, 8, 24 or 32-bit picture with a positive width and a non-zero
// height, its colour table (biClrUsed entries, or 2^bitcount for up to 8 bits when that is
// 0) and, from the pixel-data offset on, every row that width, height and bit depth imply
// (rows padded to 4 bytes), all within fileSize and kMaxBitmapPixelBytes.  extent says how
// much of the file the drawing needs.
BitmapFileLayout bitmapFileHead(const unsigned char *head, size_t headSize, uint64_t fileSize);

// The same for a whole bitmap file held in memory (size bytes): everything the drawing will
// read lies inside the block.
BitmapFileLayout bitmapFileCheck(const unsigned char *block, size_t size);

}  // namespace quorvel
