// SPDX-License-Identifier: MIT
// Monochrome bitmap files: one bit per pixel, white/black palette, rows stored bottom up.
// The whole file is laid out in one zero-filled block and written to disk in one go.
#pragma once

#include <cstddef>

#include "bmp_format.h"

namespace quorvel {

// A file image: the complete file, byte for byte, in one block.
struct MonoBitmap {
  unsigned char *bytes;  // size bytes: 62 bytes of header and palette, then the rows
  std::size_t size;      // 62 + stride * height
  int width;
  int height;
  int stride;
};

// Offset of the first stored row in the file: the file and information headers and a
// colour table of two entries.
constexpr std::size_t kMonoBitmapHeaderSize =
    bmp::kFileHeaderSize + bmp::kInfoHeaderSize + 2 * bmp::kColourEntrySize;

// A white picture of width x height pixels with rows of stride bytes.  Null when the
// sizes cannot describe such a file (not positive, stride too small for the width, or a
// file larger than the 32-bit size field) or when the memory cannot be obtained.
MonoBitmap *monoBitmapCreate(int width, int height, int stride);

// The stride bytes of stored row `row` (0 is the bottom row of the picture).
unsigned char *monoBitmapRow(MonoBitmap *image, int row);

// Writes the image to fileName ("wb") with one write and releases the image on every
// path.  0 on success; -1 when the file cannot be opened, written or closed, or when
// image or fileName is null.
int monoBitmapSave(MonoBitmap *image, const char *fileName);

// Copies the image into a caller's buffer and releases the image on every path.  With a
// null buffer nothing is copied and the result is the image's size in bytes (the size a
// buffer needs); otherwise 0 when the whole image was copied, -1 when bufferSize is
// smaller than the image (the buffer is then left untouched) or the image is null.
int monoBitmapDeliver(MonoBitmap *image, unsigned char *buffer, int bufferSize);

// Releases an image that is not going to be saved.  Null is accepted.
void monoBitmapRelease(MonoBitmap *image);

}  // namespace quorvel
