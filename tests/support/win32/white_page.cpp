// SPDX-License-Identifier: MIT
#include "white_page.h"

#include <cstring>

namespace testing_support {

// Keeps a memory device context with a 32-bit DIB section selected into it, filled with white and
// read directly through bits_. The destructor puts the previous bitmap back first, because a
// bitmap cannot be deleted while it is selected.
WhitePage::WhitePage(int width, int height) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(nullptr);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<uint32_t *>(bits);
  if (bits_) std::memset(bits_, 0xFF, static_cast<size_t>(width) * height * 4);
  previous_ = SelectObject(dc_, bitmap_);
}

WhitePage::~WhitePage() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

uint32_t WhitePage::pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  // GDI may hold drawing calls back in a batch; flushing brings them into the bitmap's memory
  // before it is read.
  GdiFlush();
  // The mask drops the unused top byte, so an untouched 0xFFFFFFFF reads as 0xFFFFFF, plain white.
  return bits_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
}

}  // namespace testing_support
