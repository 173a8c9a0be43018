// SPDX-License-Identifier: MIT
// PNG files of pages in memory, written with libpng directly.
#pragma once

#include <cstdio>

namespace qpl {

// How hard the encoder works.  Pages are mostly flat areas and thin marks, which one fixed
// filter and zlib's run-length strategy compress nearly as well as libpng's adaptive filter
// choice with zlib's default strategy, in a fraction of the time; and most pages hold few
// colours (black text and its antialiasing on white, barcodes), which a palette stores in a
// byte or less a pixel instead of three.  Chosen by measurement on a label, a text page and
// a barcode sheet at 600 dpi (bench/png_bench --sweep):
//   standard  Paeth, run-length, palette when it fits: 0.2-0.4x the time of libpng's
//             defaults (Cairo's writer), 0.3-1.2x the size;
//   fast      Up, run-length, level 1: a little quicker, up to 1.3x the size;
//   small     adaptive filters, default strategy, level 9: the smallest files, 1-3x the time.
struct PngSettings {
  int filters;      // PNG_FILTER_* bits offered to libpng for each row
  int zlibLevel;    // 1 to 9
  int zlibStrategy; // Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...
  bool paletteWhenFew;  // a page of at most 256 colours is written with a palette
};

enum class PngLevel { standard, fast, small };

PngSettings pngSettingsFor(PngLevel level);

// Writes width x height pixels of Cairo's RGB24 layout (32 bits a pixel, 0x00RRGGBB in native
// byte order, rows `stride` bytes apart) as an 8-bit RGB PNG.  False on any failure; the
// stream is then in an undefined state (the caller removes the file).
bool writePngRgb24(std::FILE *out, const unsigned char *pixels, int width, int height,
                   int stride, const PngSettings &settings);

}  // namespace qpl
