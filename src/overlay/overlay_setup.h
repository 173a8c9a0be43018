// SPDX-License-Identifier: MIT
// The modes every overlay sets on the caller's device context before it draws.
#pragma once

#include "frame/platform_api.h"

namespace quorvel {

// Graphics mode GM_ADVANCED, then background mode TRANSPARENT; left set, results ignored.
void overlaySetup(HDC hdc);

}  // namespace quorvel
