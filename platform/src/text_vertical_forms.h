// SPDX-License-Identifier: MIT
// The vertical forms of a font: which glyph stands in for another in vertical writing (the
// long vowel mark, the ideographic comma and full stop, small kana, brackets), read from
// the 'vert' and 'vrt2' features of the font's glyph substitution table.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>

namespace qpl {

using VerticalForms = std::map<unsigned, unsigned>;

// The single substitutions of the face's vertical features; empty when it has none.  Every
// offset in the table is checked against the table's size.
VerticalForms readVerticalForms(FT_Face face);

}  // namespace qpl
