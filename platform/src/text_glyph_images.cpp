// SPDX-License-Identifier: MIT
// Per-thread glyph rendering: FreeType renders each glyph at the scale and turn that Cairo's
// scaled font has, the glyph images are added into one coverage mask for the line, and the
// mask is painted in the text colour.  Glyph origins land on whole device pixels, as Cairo
// places glyph images on an image surface.
#include "text_glyph_images.h"

#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace qpl {
namespace {

struct GlyphImage {
  int left = 0, top = 0;  // of the bitmap, from the glyph origin (top upward)
  int width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // rows x width
};

using GlyphKey = std::tuple<unsigned long, unsigned long, long long, long long, long long, long long>;

// One thread's faces (by font id) and rendered glyphs, bounded in bytes.
class ThreadGlyphs {
 public:
  ThreadGlyphs() = default;
  ThreadGlyphs(const ThreadGlyphs &) = delete;
  ThreadGlyphs &operator=(const ThreadGlyphs &) = delete;
  ~ThreadGlyphs() {
    for (auto &entry : faces_) closeFontFile(entry.second);
  }

  FT_Face face(const MatchedFont &font) {
    auto found = faces_.find(font.id);
    if (found != faces_.end()) return found->second;
    if (faces_.size() >= kFaceLimit) {
      for (auto &entry : faces_) closeFontFile(entry.second);
      faces_.clear();
      images_.clear();
      bytes_ = 0;
    }
    FT_Face face = openFontFile(font.file, font.faceIndex);
    if (face) faces_.emplace(font.id, face);
    return face;
  }

  const GlyphImage *image(const MatchedFont &font, FT_Face face, unsigned long index,
                          const cairo_matrix_t &scale) {
    auto fixed = [](double v) { return std::llround(v * 4096); };
    GlyphKey key{font.id, index, fixed(scale.xx), fixed(scale.yx), fixed(scale.xy), fixed(scale.yy)};
    auto found = images_.find(key);
    if (found != images_.end()) return &found->second;
    GlyphImage rendered;
    if (!render(font, face, index, scale, rendered)) return nullptr;
    size_t size = rendered.coverage.size() + 64;
    if (bytes_ + size > kByteLimit) {
      images_.clear();
      bytes_ = 0;
    }
    bytes_ += size;
    return &images_.emplace(key, std::move(rendered)).first->second;
  }

 private:
  static constexpr size_t kFaceLimit = 64;
  static constexpr size_t kByteLimit = 32u << 20;

  // Font units to device pixels: FreeType sizes the face by the lengths of the scale's two
  // columns and turns it by what is left, with its y axis upward where Cairo's points down.
  static bool render(const MatchedFont &font, FT_Face face, unsigned long index,
                     const cairo_matrix_t &scale, GlyphImage &out) {
    double sx = std::hypot(scale.xx, scale.yx), sy = std::hypot(scale.xy, scale.yy);
    if (!(sx > 1.0 / 64) || !(sy > 1.0 / 64) || sx > 1e5 || sy > 1e5) return false;
    if (FT_Set_Char_Size(face, std::lround(sx * 64), std::lround(sy * 64), 0, 0) != 0) return false;
    FT_Matrix turn;
    turn.xx = static_cast<FT_Fixed>(std::lround(scale.xx / sx * 65536));
    turn.xy = static_cast<FT_Fixed>(std::lround(-scale.xy / sy * 65536));
    turn.yx = static_cast<FT_Fixed>(std::lround(-scale.yx / sx * 65536));
    turn.yy = static_cast<FT_Fixed>(std::lround(scale.yy / sy * 65536));
    FT_Set_Transform(face, &turn, nullptr);
    bool loaded = FT_Load_Glyph(face, static_cast<FT_UInt>(index), font.loadFlags) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!loaded) return false;
    FT_GlyphSlot slot = face->glyph;
    if (font.embolden) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return false;
    const FT_Bitmap &bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
      return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    for (int y = 0; y < out.rows; ++y) {
      const unsigned char *row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      uint8_t *dst = out.coverage.data() + static_cast<size_t>(y) * out.width;
      for (int x = 0; x < out.width; ++x)
        dst[x] = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
                     ? row[x]
                     : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
    }
    return true;
  }

  std::map<unsigned long, FT_Face> faces_;
  std::map<GlyphKey, GlyphImage> images_;
  size_t bytes_ = 0;
};

thread_local ThreadGlyphs threadGlyphs;

// Glyph images up to this many pixels per em, line masks up to this many pixels; beyond,
// Cairo draws the line.
constexpr double kLargestImageEm = 1024;
constexpr long long kLargestMask = 64LL << 20;

struct Placed {
  const GlyphImage *image;
  long long x, y;  // device pixel of the bitmap's top left
};

}  // namespace

bool paintGlyphImages(cairo_t *cr, const MatchedFont &font, const cairo_glyph_t *glyphs,
                      int count) {
  if (font.id == 0 || font.file.empty()) return false;
  cairo_surface_t *target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  FT_Face face = threadGlyphs.face(font);
  if (!face) return false;
  cairo_matrix_t scale;
  cairo_scaled_font_get_scale_matrix(cairo_get_scaled_font(cr), &scale);
  // Very large glyphs are left to Cairo, which draws them as outlines rather than images.
  if (std::hypot(scale.xx, scale.yx) > kLargestImageEm || std::hypot(scale.xy, scale.yy) > kLargestImageEm)
    return false;

  // Only the part of the line on the page is composed.
  const long long pageW = cairo_image_surface_get_width(target);
  const long long pageH = cairo_image_surface_get_height(target);
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(count));
  long long x0 = pageW, y0 = pageH, x1 = 0, y1 = 0;
  for (int i = 0; i < count; ++i) {
    double dx = glyphs[i].x, dy = glyphs[i].y;
    cairo_user_to_device(cr, &dx, &dy);
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9)
      continue;
    const GlyphImage *image = threadGlyphs.image(font, face, glyphs[i].index, scale);
    if (!image || image->width == 0 || image->rows == 0) continue;
    Placed p{image, std::llround(dx) + image->left, std::llround(dy) - image->top};
    if (p.x >= pageW || p.y >= pageH || p.x + image->width <= 0 || p.y + image->rows <= 0) continue;
    placed.push_back(p);
    x0 = std::min(x0, std::max(0LL, p.x));
    y0 = std::min(y0, std::max(0LL, p.y));
    x1 = std::max(x1, std::min(pageW, p.x + image->width));
    y1 = std::max(y1, std::min(pageH, p.y + image->rows));
  }
  if (placed.empty() || x0 >= x1 || y0 >= y1) return true;
  if ((x1 - x0) * (y1 - y0) > kLargestMask) return false;

  cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(x1 - x0), int(y1 - y0));
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return true;
  }
  cairo_surface_flush(mask);
  unsigned char *bits = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (const Placed &p : placed) {
    const GlyphImage &g = *p.image;
    const long long gx0 = std::max(p.x, x0), gx1 = std::min(p.x + g.width, x1);
    const long long gy0 = std::max(p.y, y0), gy1 = std::min(p.y + g.rows, y1);
    const int n = static_cast<int>(gx1 - gx0);
    for (long long y = gy0; y < gy1; ++y) {
      unsigned char *out = bits + (y - y0) * stride + (gx0 - x0);
      const uint8_t *in = g.coverage.data() + (y - p.y) * g.width + (gx0 - p.x);
      // Overlapping glyphs add up, as in one mask of the whole line.
      for (int i = 0; i < n; ++i) {
        unsigned sum = unsigned(out[i]) + in[i];
        out[i] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
      }
    }
  }
  cairo_surface_mark_dirty(mask);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_mask_surface(cr, mask, double(x0), double(y0));
  cairo_restore(cr);
  cairo_surface_destroy(mask);
  return true;
}

}  // namespace qpl
