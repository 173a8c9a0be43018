// SPDX-License-Identifier: MIT
// The fixed layout of a BMP file: where the fields of the file header and of the
// information header lie, and how many bytes a stored row takes.  Shared by the bitmap
// writer and checker, the Linux layer's StretchDIBits, the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bmp {

constexpr std::size_t kFileHeaderSize = 14;    // "BM", file size, reserved, pixel offset
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kV4HeaderSize = 108;   // BITMAPV4HEADER
constexpr std::uint32_t kV5HeaderSize = 124;   // BITMAPV5HEADER
constexpr std::size_t kColourEntrySize = 4;    // blue, green, red, reserved

// Byte offsets of the fields from the start of the file.
constexpr std::size_t kMagicAt = 0;             // 'B', 'M'
constexpr std::size_t kFileSizeAt = 2;          // 32 bits
constexpr std::size_t kPixelOffsetAt = 10;      // 32 bits: where the stored rows start
constexpr std::size_t kHeaderSizeAt = 14;       // 32 bits: the information header's size
constexpr std::size_t kWidthAt = 18;            // 32 bits, signed
constexpr std::size_t kHeightAt = 22;           // 32 bits, signed: negative is top row first
constexpr std::size_t kPlanesAt = 26;           // 16 bits
constexpr std::size_t kBitCountAt = 28;         // 16 bits
constexpr std::size_t kCompressionAt = 30;      // 32 bits: 0 is uncompressed
constexpr std::size_t kColoursUsedAt = 46;      // 32 bits: 0 is all that the bit count allows
constexpr std::size_t kColourTableAt = kFileHeaderSize + kInfoHeaderSize;  // with a 40-byte header

// Bytes of one stored row: `width` pixels of `bitsPerPixel` bits, padded to whole 32-bit
// words.  Counted in 64 bits, so no width and bit count that a header can hold overflows.
constexpr std::uint64_t rowStride(std::uint64_t width, std::uint64_t bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace bmp
