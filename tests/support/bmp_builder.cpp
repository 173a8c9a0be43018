// SPDX-License-Identifier: MIT
#include "bmp_builder.h"

#include <cstdlib>

namespace testing_support {

// Builds BMP files byte by byte in memory, so that tests need no picture files. The two makers
// compute the row stride, get a zeroed buffer with its header fields set from header(), and then
// fill the pixel rows from a callback. badBitmapFiles starts from one good monochrome picture and
// cuts it short or overwrites a single field through putU32 and putU16. Those writers store the
// low byte first and do not check the offset, so the field must lie inside the buffer.
void putU32(std::vector<unsigned char> &bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void putU16(std::vector<unsigned char> &bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<unsigned char>(value);
  bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

namespace {

std::vector<unsigned char> header(int width, int height, int bitCount, uint32_t paletteEntries,
                                  uint32_t stride) {
  // The pixels follow 14 + 40 header bytes and four bytes for each palette entry: 54 + 2 * 4 = 62
  // for a monochrome file, 54 without a palette.
  const uint32_t offset = 54 + paletteEntries * 4;
  const uint32_t rows = static_cast<uint32_t>(std::abs(height));
  // Zero filling also sets the fields not written below, among them compression (0, none) and the
  // row padding.
  std::vector<unsigned char> b(offset + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  putU32(b, 2, static_cast<uint32_t>(b.size()));
  putU32(b, 10, offset);
  putU32(b, 14, 40);
  putU32(b, 18, static_cast<uint32_t>(width));
  // The sign is kept in the field, since a negative height marks rows stored top first; only the
  // row count uses the absolute value.
  putU32(b, 22, static_cast<uint32_t>(height));
  putU16(b, 26, 1);
  putU16(b, 28, static_cast<uint16_t>(bitCount));
  putU32(b, 46, paletteEntries);
  return b;
}

}  // namespace

std::vector<unsigned char> makeMonoBmp(int width, int height,
                                       const std::function<bool(int, int)> &black) {
  // Rows are padded to a multiple of four bytes: 64 pixels take 8 bytes, 65 take 12.
  const uint32_t stride = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  std::vector<unsigned char> b = header(width, height, 1, 2, stride);
  // palette: 0 white, 1 black (blue, green, red, reserved)
  b[54] = b[55] = b[56] = 255;
  const int rows = std::abs(height);
  for (int y = 0; y < rows; ++y) {
    // With a height of 16, the top line y = 0 goes to stored row 15; with -16 it goes to row 0.
    const int stored = height > 0 ? rows - 1 - y : y;
    unsigned char *row = &b[62 + static_cast<size_t>(stored) * stride];
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < width; ++x)
      if (black(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  }
  return b;
}

std::vector<unsigned char> makeRgbBmp(int width, int height,
                                      const std::function<uint32_t(int, int)> &colour) {
  const uint32_t stride = ((static_cast<uint32_t>(width) * 24 + 31) / 32) * 4;
  std::vector<unsigned char> b = header(width, height, 24, 0, stride);
  const int rows = std::abs(height);
  for (int y = 0; y < rows; ++y) {
    const int stored = height > 0 ? rows - 1 - y : y;
    unsigned char *row = &b[54 + static_cast<size_t>(stored) * stride];
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      // Blue comes first in the file: 0x112233 is stored as 33 22 11.
      row[3 * x] = static_cast<unsigned char>(c);
      row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(c >> 16);
    }
  }
  return b;
}

}  // namespace testing_support

namespace testing_support {

std::vector<NamedFile> badBitmapFiles() {
  // 62 bytes of headers and palette and 16 rows of 8 bytes make 190 bytes, the size that the cuts
  // and offsets below are measured against.
  const std::vector<unsigned char> good =
      makeMonoBmp(64, 16, [](int x, int) { return (x / 4) % 2 == 0; });
  std::vector<NamedFile> files;
  auto cut = [&](const char *name, size_t size) {
    files.push_back({name, std::vector<unsigned char>(good.begin(), good.begin() + size)});
  };
  // Each call spoils a fresh copy, so defects do not add up. word is for two-byte fields, where a
  // four-byte write would run into the next field.
  auto spoil = [&](const char *name, size_t offset, uint32_t value, bool word = false) {
    std::vector<unsigned char> b = good;
    if (word) putU16(b, offset, static_cast<uint16_t>(value)); else putU32(b, offset, value);
    files.push_back({name, b});
  };
  cut("empty", 0);
  cut("file-header-only", 14);
  cut("cut-in-info-header", 30);
  cut("cut-in-palette", 60);
  cut("last-row-short", good.size() - 1);
  cut("half-the-rows", 62 + 8 * 8);
  spoil("offset-past-end", 10, 100000);
  // Added in 32 bits, this offset and the 128 pixel bytes wrap round to 112, which would seem to
  // lie inside the file.
  spoil("offset-near-4GiB", 10, 0xFFFFFFF0u);
  spoil("core-header-12", 14, 12);
  spoil("header-size-huge", 14, 0xFFFFFFFFu);
  spoil("zero-width", 18, 0);
  spoil("negative-width", 18, static_cast<uint32_t>(-64));
  spoil("zero-height", 22, 0);
  spoil("absurd-width", 18, 0x7FFFFFFFu);
  spoil("absurd-height", 22, 0x7FFFFFFFu);
  // Read as a signed number this is the lowest 32-bit value, which has no positive counterpart.
  spoil("absurd-negative-height", 22, 0x80000000u);
  spoil("huge-colour-count", 46, 0xFFFFFFFFu);
  spoil("colour-count-past-end", 46, 1000);
  spoil("compressed", 30, 2);
  spoil("bit-depth-16", 28, 16, true);
  // At 24 bits a row needs 192 bytes, so 16 rows need 3072 where only 128 are present.
  spoil("bit-depth-24-short", 28, 24, true);
  return files;
}

}  // namespace testing_support
