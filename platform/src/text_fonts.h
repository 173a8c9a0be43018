// SPDX-License-Identifier: MIT
// Font matching for the text calls: a LogicalFont becomes a fontconfig match and a Cairo
// font face, cached by the request so that repeated text does not query fontconfig
// again, plus the sizes that GDI derives from the font's height and width.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "gdi_objects.h"
#include "text_vertical_forms.h"

namespace qpl {

// One matched font, in font design units.  Shared between the cache and its users.
struct MatchedFont {
  MatchedFont() = default;
  MatchedFont(const MatchedFont &) = delete;
  MatchedFont &operator=(const MatchedFont &) = delete;
  ~MatchedFont();

  cairo_font_face_t *face = nullptr;
  cairo_scaled_font_t *probe = nullptr;  // for charmap lookups
  std::string family;                    // the family that fontconfig chose
  int unitsPerEm = 1000;
  int ascent = 800, descent = 200;  // the cell: Windows ascent and descent
  int averageWidth = 500, maxAdvance = 1000;
  int underlinePosition = -100, underlineThickness = 50;  // position below the baseline < 0
  int strikeoutPosition = 250, strikeoutSize = 50;
  bool fixedPitch = false;
  bool serif = false;         // by its family name, for the reported font family
  bool outline = true;
  bool japanese = false;      // covers the Japanese repertoire
  bool shearItalic = false;   // italic asked for and neither the font nor fontconfig slant it

  // Where the face comes from, for drawing threads that open a face of their own.
  unsigned long id = 0;       // unique for the life of the process; 0 for no font file
  std::string file;
  int faceIndex = 0;
  int loadFlags = 0;          // FreeType load flags from fontconfig's rendering settings
  bool embolden = false;      // bold made from a regular face
  VerticalForms verticalForms;  // glyphs that stand in for others in vertical writing
};

// The font as it is drawn on one device: sizes in device pixels.
struct FontInstance {
  std::shared_ptr<const MatchedFont> font;
  double emSize = 12;  // pixels per em, vertical
  double scaleX = 1;   // horizontal stretch from the requested average width
  int ascent = 0, descent = 0, height = 0;
  int averageWidth = 0;
};

// Whether the face name asks for vertical writing ("@" before the face's name).
bool isVerticalFace(const LogicalFont &logical);

// The matched font for a font description (a vertical face matches the face it names) (never null: fontconfig always has a best
// match; a machine with no fonts at all gives a face that draws nothing).
std::shared_ptr<const MatchedFont> matchFont(const LogicalFont &logical);

// The sizes for a font on a device of this vertical resolution.
FontInstance instantiateFont(const LogicalFont &logical, int dpiY);

// The Cairo face that the calling thread draws the font with: a face of the thread's own,
// opened from the font's file, so that threads drawing text at once (into documents above
// all, where every glyph goes through the face for its outline and metrics) do not queue
// for one face's lock.  The font's shared face where it has no file or the file cannot be
// opened.  Valid on this thread while the font lives.
cairo_font_face_t *threadFontFace(const MatchedFont &font);

// A FreeType face of its own for the font file, for one thread's use; null when it cannot
// be opened.  Opening and closing go through one FreeType library, one call at a time.
FT_Face openFontFile(const std::string &file, int faceIndex);
void closeFontFile(FT_Face face);

// Glyph index of a code point in the font, 0 where the font has none.
unsigned glyphIndex(const MatchedFont &font, unsigned long codePoint);

}  // namespace qpl
