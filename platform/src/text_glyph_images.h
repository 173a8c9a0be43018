// SPDX-License-Identifier: MIT
// Glyphs onto a page in memory, rendered by the drawing thread itself.
#pragma once

#include <cairo.h>

#include "text_fonts.h"

namespace qpl {

// Paints the glyphs (positions in the user space of cr, font and matrix as set in cr) in
// the current source onto cr's image surface.  Each thread renders through a FreeType face
// and a glyph cache of its own, so that threads drawing on their own pages never wait for
// each other; Cairo composites glyphs into image surfaces under one process-wide lock.
// False when the font has no file of its own to render from (the caller lets Cairo draw).
bool paintGlyphImages(cairo_t *cr, const MatchedFont &font, const cairo_glyph_t *glyphs,
                      int count);

}  // namespace qpl
