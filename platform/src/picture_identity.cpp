// SPDX-License-Identifier: MIT
#include "picture_identity.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qpl {
namespace {

// Two independent 64-bit lanes over the bytes, eight at a time: FNV-1a over words and a
// multiply-rotate mix, each finished with an avalanche step.  Not a cryptographic hash; a
// document only ever holds the pictures of one caller, and 128 bits keep accidental
// collisions out of reach.
struct Hash128 {
  uint64_t a = 0xcbf29ce484222325ull;
  uint64_t b = 0x9e3779b97f4a7c15ull;

  static uint64_t rotate(uint64_t v, int s) { return (v << s) | (v >> (64 - s)); }
  static uint64_t finish(uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    v ^= v >> 33;
    return v;
  }

  void word(uint64_t w) {
    a = (a ^ w) * 0x100000001b3ull;
    b = rotate(b ^ (w * 0x87c37b91114253d5ull), 31) * 0x4cf5ad432745937full;
  }

  void bytes(const unsigned char *p, size_t n) {
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    word(tail ^ (uint64_t(n) << 56));
  }
};

void appendHex(std::string &out, uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += digits[(v >> shift) & 15];
}

}  // namespace

std::string pictureContentId(cairo_surface_t *image) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const cairo_format_t format = cairo_image_surface_get_format(image);
  const unsigned char *data = cairo_image_surface_get_data(image);
  // Only the bytes that hold pixels: rows may carry padding past their last pixel.
  const int rowBytes = cairo_format_stride_for_width(format, width) <= stride
                           ? (format == CAIRO_FORMAT_A1 ? (width + 7) / 8
                              : format == CAIRO_FORMAT_A8 ? width
                              : format == CAIRO_FORMAT_RGB16_565 ? width * 2
                                                                 : width * 4)
                           : stride;
  Hash128 h;
  h.word(uint64_t(uint32_t(width)) | uint64_t(uint32_t(height)) << 32);
  h.word(uint64_t(format));
  for (int y = 0; data && y < height; ++y) h.bytes(data + size_t(y) * size_t(stride), size_t(rowBytes));

  std::string id = "quorvel-picture-";
  id += std::to_string(width) + "x" + std::to_string(height) + "-";
  appendHex(id, Hash128::finish(h.a));
  appendHex(id, Hash128::finish(h.b ^ h.a));
  return id;
}

void markPictureByContent(cairo_surface_t *image) {
  const std::string id = pictureContentId(image);
  const size_t size = id.size();
  auto *copy = static_cast<unsigned char *>(std::malloc(size));
  if (!copy) return;
  std::memcpy(copy, id.data(), size);
  if (cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_UNIQUE_ID, copy, size, std::free,
                                  copy) != CAIRO_STATUS_SUCCESS)
    std::free(copy);
}

}  // namespace qpl
