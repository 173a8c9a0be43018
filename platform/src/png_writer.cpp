// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qpl {

PngSettings pngSettingsFor(PngLevel level) {
  switch (level) {
    case PngLevel::fast: return {PNG_FILTER_UP, 1, Z_RLE, true};
    case PngLevel::small: return {PNG_ALL_FILTERS, 9, Z_DEFAULT_STRATEGY, true};
    case PngLevel::standard: break;
  }
  return {PNG_FILTER_PAETH, 6, Z_RLE, true};
}

namespace {

constexpr int kMaxPalette = 256;

// The distinct colours of a page, up to kMaxPalette; a small open-addressing table.  Pages are
// mostly long runs of one colour, so a pixel equal to the one before it is not looked up.
class Palette {
 public:
  Palette() { std::memset(slots_, 0xFF, sizeof slots_); }

  // The colour's index, adding it when there is room; -1 when the page has too many colours.
  int indexOf(uint32_t colour) {
    colour &= 0xFFFFFF;
    uint32_t h = (colour * 2654435761u) >> (32 - kBits);
    for (;;) {
      const uint32_t slot = slots_[h];
      if (slot == kEmpty) {
        if (count_ == kMaxPalette) return -1;
        slots_[h] = colour | uint32_t(count_) << 24;
        colours_[count_] = colour;
        return count_++;
      }
      if ((slot & 0xFFFFFF) == colour) return static_cast<int>(slot >> 24);
      h = (h + 1) & (kSize - 1);
    }
  }
  int count() const { return count_; }
  uint32_t colour(int index) const { return colours_[index]; }

 private:
  static constexpr int kBits = 10;
  static constexpr uint32_t kSize = 1u << kBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  uint32_t slots_[kSize];  // colour in the low 24 bits, index in the high 8
  uint32_t colours_[kMaxPalette] = {};
  int count_ = 0;
};

// True when the page has at most kMaxPalette colours; the palette then holds them all.
bool collectPalette(const unsigned char *pixels, int width, int height, int stride, Palette &palette) {
  uint32_t previous = 0;
  bool havePrevious = false;
  for (int y = 0; y < height; ++y) {
    const uint32_t *in = reinterpret_cast<const uint32_t *>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x] & 0xFFFFFF;
      if (havePrevious && p == previous) continue;
      if (palette.indexOf(p) < 0) return false;
      previous = p;
      havePrevious = true;
    }
  }
  return true;
}

int bitDepthFor(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// Fills `row` with the row's pixels in the form the PNG stores them: RGB bytes, or palette
// indices packed at `depth` bits, leftmost pixel in the high bits.
void rgbRow(const uint32_t *in, int width, unsigned char *out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    out[0] = static_cast<unsigned char>(p >> 16);
    out[1] = static_cast<unsigned char>(p >> 8);
    out[2] = static_cast<unsigned char>(p);
    out += 3;
  }
}

void indexRow(const uint32_t *in, int width, int depth, Palette &palette, unsigned char *out) {
  const int perByte = 8 / depth;
  uint32_t previous = ~0u;
  int index = 0;
  unsigned byte = 0;
  int filled = 0;
  for (int x = 0; x < width; ++x) {
    const uint32_t p = in[x] & 0xFFFFFF;
    if (p != previous) {
      index = palette.indexOf(p);
      previous = p;
    }
    byte = (byte << depth) | static_cast<unsigned>(index);
    if (++filled == perByte) {
      *out++ = static_cast<unsigned char>(byte);
      byte = 0;
      filled = 0;
    }
  }
  if (filled) *out = static_cast<unsigned char>(byte << (depth * (perByte - filled)));
}

// The image rows, each converted and handed to libpng.  A row equal to the one above filters
// to zeros with Up as with Paeth, for a fraction of Paeth's work; pages repeat rows often
// (margins, bands, the bars of a barcode), so such rows take Up.  libpng lets the filter
// change between rows once Paeth has made it keep the row above.
void writeRows(png_structp png, const unsigned char *pixels, int width, int height, int stride,
               const PngSettings &settings, Palette *palette, int depth, unsigned char *row,
               unsigned char *above) {
  // (A one-pixel-wide image keeps no row above: libpng drops Paeth for it.)
  const bool upForRepeats = settings.filters == PNG_FILTER_PAETH && width > 1;
  const size_t rowBytes =
      palette ? (static_cast<size_t>(width) * depth + 7) / 8 : static_cast<size_t>(width) * 3;
  int filter = settings.filters;
  for (int y = 0; y < height; ++y) {
    const uint32_t *in = reinterpret_cast<const uint32_t *>(pixels + static_cast<size_t>(y) * stride);
    if (palette)
      indexRow(in, width, depth, *palette, row);
    else
      rgbRow(in, width, row);
    if (upForRepeats) {
      const bool repeat = y > 0 && std::memcmp(row, above, rowBytes) == 0;
      const int wanted = repeat ? PNG_FILTER_UP : PNG_FILTER_PAETH;
      if (wanted != filter) png_set_filter(png, PNG_FILTER_TYPE_BASE, filter = wanted);
    }
    png_write_row(png, row);
    std::swap(row, above);
  }
}

// libpng reports errors by longjmp; nothing with a destructor may live between the setjmp
// and the calls that can fail, so the buffers are owned outside.
bool encode(std::FILE *out, const unsigned char *pixels, int width, int height, int stride,
            const PngSettings &settings, Palette *palette, unsigned char *row,
            unsigned char *above) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
  png_set_compression_level(png, settings.zlibLevel);
  png_set_compression_strategy(png, settings.zlibStrategy);
  const int depth = palette ? bitDepthFor(palette->count()) : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (palette) {
    png_color entries[kMaxPalette];
    for (int i = 0; i < palette->count(); ++i) {
      const uint32_t c = palette->colour(i);
      entries[i].red = static_cast<png_byte>(c >> 16);
      entries[i].green = static_cast<png_byte>(c >> 8);
      entries[i].blue = static_cast<png_byte>(c);
    }
    png_set_PLTE(png, info, entries, palette->count());
  }
  png_write_info(png, info);
  writeRows(png, pixels, width, height, stride, settings, palette, depth, row, above);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePngRgb24(std::FILE *out, const unsigned char *pixels, int width, int height,
                   int stride, const PngSettings &settings) {
  if (!out || !pixels || width <= 0 || height <= 0 || stride < width * 4) return false;
  Palette palette;
  const bool indexed =
      settings.paletteWhenFew && collectPalette(pixels, width, height, stride, palette);
  // The row being written and the one above it, in the form the PNG stores them.
  std::vector<unsigned char> rows(static_cast<size_t>(width) * 3 * 2);
  return encode(out, pixels, width, height, stride, settings, indexed ? &palette : nullptr,
                rows.data(), rows.data() + rows.size() / 2) &&
         std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace qpl
