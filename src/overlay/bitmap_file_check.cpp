// SPDX-License-Identifier: MIT
#include "overlay/bitmap_file_check.h"

#include <algorithm>

#include "bmp_format.h"

namespace quorvel {
namespace {

// Decides from a bitmap's first bytes and its total size whether the picture fits in the file.
// Fields are assembled byte by byte from little-endian storage, so head needs no alignment and the
// host's byte order does not matter. The checks run in order, later ones relying on earlier ones,
// and each refusal returns the default layout, whose usable is false; the fields are filled only
// after the last check.
uint32_t readU32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const unsigned char *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

BitmapFileLayout bitmapFileHead(const unsigned char *head, size_t headSize, uint64_t fileSize) {
  BitmapFileLayout layout;
  // Everything below is counted in 64 bits and compared with the file's size, so that no
  // sum or product can wrap on a 32-bit size_t.
  const uint64_t total = fileSize;
  if (!head || headSize < kBitmapHeadSize || total < kBitmapHeadSize) return layout;
  if (head[bmp::kMagicAt] != 'B' || head[bmp::kMagicAt + 1] != 'M') return layout;

  const uint32_t headerSize = readU32(head + bmp::kHeaderSizeAt);
  if (headerSize != bmp::kInfoHeaderSize && headerSize != bmp::kV4HeaderSize &&
      headerSize != bmp::kV5HeaderSize)
    return layout;
  if (total < bmp::kFileHeaderSize + headerSize) return layout;

  const int32_t width = static_cast<int32_t>(readU32(head + bmp::kWidthAt));
  const int32_t height = static_cast<int32_t>(readU32(head + bmp::kHeightAt));
  const uint16_t bitCount = readU16(head + bmp::kBitCountAt);
  const uint32_t compression = readU32(head + bmp::kCompressionAt);
  const uint32_t coloursUsed = readU32(head + bmp::kColoursUsedAt);

  if (compression != 0) return layout;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    return layout;
  if (width <= 0 || height == 0 || height == INT32_MIN) return layout;

  uint64_t colours = coloursUsed;
  // An 8-bit picture with a zero count gets 256 entries, so with a 40-byte header its table ends
  // at 14 + 40 + 256 * 4 = 1078.
  if (colours == 0 && bitCount <= 8) colours = uint64_t{1} << bitCount;
  const uint64_t tableEnd = bmp::kFileHeaderSize + uint64_t{headerSize} + colours * bmp::kColourEntrySize;
  if (tableEnd > total) return layout;

  const uint32_t pixelOffset = readU32(head + bmp::kPixelOffsetAt);
  if (pixelOffset >= total) return layout;
  const uint64_t stride = bmp::rowStride(static_cast<uint64_t>(width), bitCount);  // below 2^35
  const uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height))
                                   : static_cast<uint64_t>(height);
  const uint64_t room = total - pixelOffset;
  // Width is positive, so stride is not zero, and dividing keeps the product below from wrapping.
  // With stride 12 and room 100, 100 / 12 = 8 rows fit and a ninth is refused.
  if (stride > room || rows > room / stride) return layout;
  if (stride * rows > kMaxBitmapPixelBytes) return layout;

  layout.usable = true;
  layout.pixelOffset = pixelOffset;
  layout.width = width;
  layout.height = height;
  // The pixel offset is not compared with tableEnd, so whichever part ends later sets the extent.
  layout.extent = std::max(tableEnd, uint64_t{pixelOffset} + stride * rows);
  return layout;
}

BitmapFileLayout bitmapFileCheck(const unsigned char *block, size_t size) {
  return bitmapFileHead(block, size, size);
}

}  // namespace quorvel
