// SPDX-License-Identifier: MIT
// The drawing half of overlaybmp and overlaybmp02, for callers that already hold the file in
// memory.
#pragma once

#include <cstddef>

#include "frame/platform_api.h"

namespace quorvel {

// Stretches the bitmap file held in block (size bytes) into the box (page units) with the
// resolutions rx and ry, when bitmapFileCheck accepts it; otherwise draws nothing.  The
// information header at block + 14 is handed to the drawing as a BITMAPINFO, so block + 14
// should be 4-byte aligned (overlaybmp and overlaybmp02 place their copies of the file that
// way).
void overlayBitmapBlock(HDC hdc, int rx, int ry, int top, int left, int bottom, int right,
                        const unsigned char *block, size_t size);

}  // namespace quorvel
