// SPDX-License-Identifier: MIT
#include "overlay/overlay_setup.h"

namespace quorvel {

void overlaySetup(HDC hdc) {
  SetGraphicsMode(hdc, GM_ADVANCED);
  SetBkMode(hdc, TRANSPARENT);
}

}  // namespace quorvel
