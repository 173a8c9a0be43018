// SPDX-License-Identifier: MIT
// The barcode pictures built in memory, ready to be saved with monoBitmapSave.
#pragma once

#include "barcode/mono_bitmap.h"

namespace quorvel {

// The customer barcode of `address` (282 x 28).  Returns 0 and sets *image, or the
// writer's failure result with *image null: -1 address too long, -2 unaccepted
// character (or null address), -3 a code character without bars, -1 no memory.
int customerBarcodeImage(const char *address, MonoBitmap **image);

// The EAN-13 symbol of `digits` with the sizes clamped as barcode01 clamps them.
// Returns the check value and sets *image, or -2 (null digits or not 12 to 14
// characters) or -1 (no memory) with *image null.
int ean13Image(const char *digits, int moduleWidth, int barHeight, int guardExtension,
               MonoBitmap **image);

}  // namespace quorvel
