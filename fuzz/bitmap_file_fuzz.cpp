// SPDX-License-Identifier: MIT
// Bitmap files from anywhere: the check must refuse every file whose headers promise more
// than it holds, and whatever it accepts must draw without reading past the file.
//
//   mkdir -p build/fuzz/bitmap-corpus
//   build/fuzz/bitmap_file_fuzz -max_total_time=60 build/fuzz/bitmap-corpus fuzz/corpus/bitmap_file
//
// (new inputs go to the first folder; the committed seeds in fuzz/corpus stay as they are)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/platform_api.h"
#include "overlay/bitmap_file_check.h"
#include "overlay/bitmap_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The same placement as overlaybmp's own copy: two bytes of lead so that the information
  // header lies on a 4-byte boundary, and the allocation ends where the file ends, so any
  // read past the file is a heap overflow for AddressSanitizer.
  unsigned char *raw = static_cast<unsigned char *>(std::malloc(size + 2));
  if (!raw) return 0;
  unsigned char *block = raw + 2;
  if (size) std::memcpy(block, data, size);

  const quorvel::BitmapFileLayout layout = quorvel::bitmapFileCheck(block, size);
  if (layout.usable) {
    // A fresh small page per input, so that leaks in the drawing show up as well; the box
    // of 254 x 169 page units is the whole page at 96 dpi.
    HDC page = CreatePageDC(96, 64, 96, 96);
    quorvel::overlayBitmapBlock(page, 96, 96, 0, 0, 169, 254, block, size);
    DeleteDC(page);
  }
  std::free(raw);
  return 0;
}
