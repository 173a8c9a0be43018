// SPDX-License-Identifier: MIT
// A white page device context of W x H pixels at 96 dots per inch, and its pixels: a page
// in memory of the Linux layer, or a memory DC holding a 32-bit DIB section on Windows.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include "quorvel_platform.h"
#endif

namespace testing_support {

class WhitePage {
 public:
  WhitePage(int width, int height);
  ~WhitePage();
  WhitePage(const WhitePage &) = delete;
  WhitePage &operator=(const WhitePage &) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // 0x00RRGGBB of the pixel at (x, y), y from the top; what has been drawn so far.
  uint32_t pixel(int x, int y) const;
  // Whether nothing has been drawn on the page.
  bool isWhite() const {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (pixel(x, y) != 0xFFFFFF) return false;
    return true;
  }

 private:
  HDC dc_ = nullptr;
  int width_, height_;
#ifdef _WIN32
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t *bits_ = nullptr;
#endif
};

}  // namespace testing_support
