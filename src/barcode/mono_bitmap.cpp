// SPDX-License-Identifier: MIT
#include "barcode/mono_bitmap.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bmp_format.h"
#include "frame/regular_file.h"

namespace quorvel {
namespace {

void put16(unsigned char *at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char *at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

}  // namespace

MonoBitmap *monoBitmapCreate(int width, int height, int stride) {
  if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
  if (static_cast<std::uint64_t>(stride) * 8 < static_cast<std::uint64_t>(width)) return nullptr;
  // Both factors are below 2^31, so the product fits in 64 bits; the file size field
  // is 32 bits wide.
  const std::uint64_t fileSize =
      kMonoBitmapHeaderSize + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
  if (fileSize > UINT32_MAX || fileSize > SIZE_MAX - sizeof(MonoBitmap)) return nullptr;

  // One zero-filled block: the record, then the file image.
  void *block = std::calloc(sizeof(MonoBitmap) + static_cast<std::size_t>(fileSize), 1);
  if (!block) return nullptr;
  MonoBitmap *image = static_cast<MonoBitmap *>(block);
  image->bytes = reinterpret_cast<unsigned char *>(image + 1);
  image->size = static_cast<std::size_t>(fileSize);
  image->width = width;
  image->height = height;
  image->stride = stride;

  unsigned char *h = image->bytes;
  h[bmp::kMagicAt] = 'B';
  h[bmp::kMagicAt + 1] = 'M';
  put32(h + bmp::kFileSizeAt, static_cast<std::uint32_t>(fileSize));
  put32(h + bmp::kPixelOffsetAt, kMonoBitmapHeaderSize);
  put32(h + bmp::kHeaderSizeAt, bmp::kInfoHeaderSize);
  put32(h + bmp::kWidthAt, static_cast<std::uint32_t>(width));
  put32(h + bmp::kHeightAt, static_cast<std::uint32_t>(height));  // positive: bottom row first
  put16(h + bmp::kPlanesAt, 1);
  put16(h + bmp::kBitCountAt, 1);
  put32(h + bmp::kColoursUsedAt, 2);
  // Colour table entry 0 white (blue, green, red); entry 1 (black) and every other field
  // stay zero.
  h[bmp::kColourTableAt] = 0xFF;
  h[bmp::kColourTableAt + 1] = 0xFF;
  h[bmp::kColourTableAt + 2] = 0xFF;
  return image;
}

unsigned char *monoBitmapRow(MonoBitmap *image, int row) {
  return image->bytes + kMonoBitmapHeaderSize +
         static_cast<std::size_t>(row) * static_cast<std::size_t>(image->stride);
}

int monoBitmapSave(MonoBitmap *image, const char *fileName) {
  if (!image) return -1;
  if (!fileName) {
    monoBitmapRelease(image);
    return -1;
  }
  std::FILE *file = openRegularFileForWriting(fileName);
  if (!file) {
    monoBitmapRelease(image);
    return -1;
  }
  // The image is complete in memory, so the stream's own buffer would only add a copy:
  // unbuffered, the one write goes straight to the file.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::size_t written = std::fwrite(image->bytes, 1, image->size, file);
  // The close flushes the buffered bytes, so its outcome counts as much as the write's.
  const int closed = std::fclose(file);
  const bool ok = written == image->size && closed == 0;
  monoBitmapRelease(image);
  return ok ? 0 : -1;
}

int monoBitmapDeliver(MonoBitmap *image, unsigned char *buffer, int bufferSize) {
  if (!image) return -1;
  // Every image fits the 32-bit file size field, but only those up to INT_MAX bytes can be
  // described by an int; barcode pictures are a few kilobytes.
  const std::size_t size = image->size;
  int result;
  if (!buffer) {
    result = size <= static_cast<std::size_t>(INT_MAX) ? static_cast<int>(size) : -1;
  } else if (bufferSize < 0 || static_cast<std::size_t>(bufferSize) < size) {
    result = -1;
  } else {
    std::memcpy(buffer, image->bytes, size);
    result = 0;
  }
  monoBitmapRelease(image);
  return result;
}

void monoBitmapRelease(MonoBitmap *image) {
  if (!image) return;
  std::free(image);
}

}  // namespace quorvel
