// SPDX-License-Identifier: MIT
#include "white_page.h"

namespace testing_support {

// Owns one in-memory page and reads its pixels directly; a position outside it gives 0xFFFFFFFF,
// which no masked pixel can equal.
WhitePage::WhitePage(int width, int height) : width_(width), height_(height) {
  dc_ = CreatePageDC(width, height, 96, 96);
}

WhitePage::~WhitePage() {
  if (dc_) DeleteDC(dc_);
}

uint32_t WhitePage::pixel(int x, int y) const {
  int w = 0, h = 0, stride = 0;
  const uint32_t *p = GetPagePixels(dc_, &w, &h, &stride);
  if (!p || x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
  // The stride is in bytes while p steps by 32-bit pixels.
  return p[static_cast<size_t>(y) * (stride / 4) + x] & 0xFFFFFF;
}

}  // namespace testing_support
