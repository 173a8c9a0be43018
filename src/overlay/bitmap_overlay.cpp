// SPDX-License-Identifier: MIT
// A bitmap file stretched into a box at page positions, read from a file (overlaybmp) or
// taken from the caller's memory (overlaybmp02).  The picture may come from anywhere, so
// its headers are checked against its size before the drawing sees any of it.
#include "overlay/bitmap_overlay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bmp_format.h"
#include "frame/regular_file.h"
#include "overlay/bitmap_file_check.h"
#include "overlay/overlay_setup.h"
#include "overlay/page_units.h"
#include "quorvel.h"

namespace quorvel {

void overlayBitmapBlock(HDC hdc, int rx, int ry, int top, int left, int bottom, int right,
                        const unsigned char *block, size_t size) {
  const BitmapFileLayout layout = bitmapFileCheck(block, size);
  if (!layout.usable) return;

  // The box's width and height are converted from the page-unit differences, not taken as
  // differences of converted edges.
  StretchDIBits(hdc, pageToDevice(left, rx), pageToDevice(top, ry),
                pageToDevice(wrapSub(right, left), rx), pageToDevice(wrapSub(bottom, top), ry),
                0, 0, layout.width, layout.height, block + layout.pixelOffset,
                reinterpret_cast<const BITMAPINFO *>(block + bmp::kFileHeaderSize), DIB_RGB_COLORS,
                SRCCOPY);
}

}  // namespace quorvel

extern "C" QUORVEL_API void QUORVEL_CALL overlaybmp(HDC hdc, int top, int left, int bottom,
                                                    int right, const char *fileName) {
  quorvel::overlaySetup(hdc);
  SetStretchBltMode(hdc, COLORONCOLOR);
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);

  uint64_t fileSize = 0;
  std::FILE *file = quorvel::openRegularFileForReading(fileName, &fileSize);
  if (!file) return;

  // The headers first: only a file whose headers describe a picture that the file can
  // hold is read, and only as far as the picture goes.
  unsigned char head[quorvel::kBitmapHeadSize];
  const quorvel::BitmapFileLayout layout =
      std::fread(head, 1, sizeof head, file) == sizeof head
          ? quorvel::bitmapFileHead(head, sizeof head, fileSize)
          : quorvel::BitmapFileLayout();
  if (!layout.usable || layout.extent > static_cast<size_t>(-1) - 16) {
    std::fclose(file);
    return;
  }
  const size_t size = static_cast<size_t>(layout.extent);

  // Two bytes of lead put the information header (file byte 14) on a 4-byte boundary.
  unsigned char *raw = static_cast<unsigned char *>(std::malloc(size + 2));
  if (!raw) {
    std::fclose(file);
    return;
  }
  unsigned char *block = raw + 2;
  std::memcpy(block, head, sizeof head);
  // The rest in one read; a file that shrank since gives fewer bytes and is not drawn.
  const size_t got = sizeof head + std::fread(block + sizeof head, 1, size - sizeof head, file);
  std::fclose(file);

  if (got == size) quorvel::overlayBitmapBlock(hdc, rx, ry, top, left, bottom, right, block, size);
  std::free(raw);
}

extern "C" QUORVEL_API void QUORVEL_CALL overlaybmp02(HDC hdc, int top, int left, int bottom,
                                                      int right, const unsigned char *picture,
                                                      int pictureSize) {
  quorvel::overlaySetup(hdc);
  SetStretchBltMode(hdc, COLORONCOLOR);
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  if (!picture || pictureSize <= 0) return;
  const size_t size = static_cast<size_t>(pictureSize);

  // The drawing reads the information header at byte 14 as a BITMAPINFO.  A buffer that
  // starts on the usual 8- or 16-byte boundary puts byte 14 off the header's alignment, so
  // such a picture is drawn from a copy that has two bytes of lead, on the stack when it is
  // barcode-sized.
  if (reinterpret_cast<uintptr_t>(picture + bmp::kFileHeaderSize) % alignof(BITMAPINFO) == 0) {
    quorvel::overlayBitmapBlock(hdc, rx, ry, top, left, bottom, right, picture, size);
    return;
  }
  constexpr size_t kLocalSize = 8192;  // the largest barcode picture is 6,206 bytes
  alignas(BITMAPINFO) unsigned char local[kLocalSize];
  unsigned char *raw = local;
  if (size > kLocalSize - 2) {
    raw = static_cast<unsigned char *>(std::malloc(size + 2));
    if (!raw) return;
  }
  std::memcpy(raw + 2, picture, size);
  quorvel::overlayBitmapBlock(hdc, rx, ry, top, left, bottom, right, raw + 2, size);
  if (raw != local) std::free(raw);
}
