// SPDX-License-Identifier: MIT
// A reader for the part of an OpenType glyph substitution table that vertical writing
// needs: the feature list, the lookups of the 'vert' and 'vrt2' features, and their single
// substitutions (lookup type 1, also when wrapped in an extension lookup, type 7).
#include "text_vertical_forms.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <set>
#include <vector>

namespace qpl {
namespace {

// Big-endian reads that give 0 past the end, with a flag to tell.
class Table {
 public:
  explicit Table(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  bool has(size_t offset, size_t length) const {
    // The offset is tested first so that the subtraction cannot wrap below zero; adding offset and
    // length instead could overflow and let a bad range through.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  unsigned u16(size_t offset) const {
    return has(offset, 2) ? (unsigned(bytes_[offset]) << 8) | bytes_[offset + 1] : 0;
  }
  unsigned long u32(size_t offset) const {
    return has(offset, 4) ? (static_cast<unsigned long>(u16(offset)) << 16) | u16(offset + 2) : 0;
  }

 private:
  std::vector<unsigned char> bytes_;
};

// The glyphs a coverage table lists, in coverage order.
std::vector<unsigned> coverage(const Table &t, size_t at) {
  std::vector<unsigned> glyphs;
  const unsigned format = t.u16(at), count = t.u16(at + 2);
  if (format == 1) {
    // Glyph ids start 4 bytes in, after the format and count, 2 bytes each; a count larger than
    // the table stops at its end.
    for (unsigned i = 0; i < count && t.has(at + 4 + 2 * i, 2); ++i) glyphs.push_back(t.u16(at + 4 + 2 * i));
  } else if (format == 2) {
    for (unsigned i = 0; i < count && t.has(at + 4 + 6 * i, 6); ++i) {
      const unsigned first = t.u16(at + 4 + 6 * i), last = t.u16(at + 6 + 6 * i);
      // Ranges are expanded in record order, so a glyph's place in the vector serves as its
      // coverage index: ranges 10-12 and 20-21 put glyph 20 at index 3. The cap bounds the list
      // when ranges overlap.
      for (unsigned g = first; g <= last && glyphs.size() < 65536; ++g) glyphs.push_back(g);
    }
  }
  return glyphs;
}

void singleSubstitution(const Table &t, size_t at, VerticalForms &forms) {
  const unsigned format = t.u16(at);
  // The coverage offset counts from the start of this subtable, not of the whole table.
  const std::vector<unsigned> from = coverage(t, at + t.u16(at + 2));
  if (format == 1) {
    const unsigned delta = t.u16(at + 4);
    // The sum wraps at 16 bits, so a delta of 0xFFFF acts as -1 and glyph 5 becomes 4.
    for (unsigned g : from) forms.emplace(g, (g + delta) & 0xFFFF);
  } else if (format == 2) {
    const unsigned count = t.u16(at + 4);
    // Substitutes pair with covered glyphs by position, and the shorter of the two lists ends the
    // loop.
    for (unsigned i = 0; i < from.size() && i < count && t.has(at + 6 + 2 * i, 2); ++i)
      forms.emplace(from[i], t.u16(at + 6 + 2 * i));
  }
}

void lookup(const Table &t, size_t at, VerticalForms &forms) {
  const unsigned type = t.u16(at), count = t.u16(at + 4);
  for (unsigned i = 0; i < count && t.has(at + 6 + 2 * i, 2); ++i) {
    const size_t sub = at + t.u16(at + 6 + 2 * i);
    if (type == 1) {
      singleSubstitution(t, sub, forms);
    } else if (type == 7 && t.u16(sub) == 1 && t.u16(sub + 2) == 1) {
      // The 32-bit offset counts from the extension subtable itself, which lets the wrapped one
      // lie beyond the reach of 16-bit offsets.
      singleSubstitution(t, sub + t.u32(sub + 4), forms);
    }
  }
}

}  // namespace

VerticalForms readVerticalForms(FT_Face face) {
  VerticalForms forms;
  FT_ULong length = 0;
  // With no buffer and a length of 0, FreeType only reports the table's size. Ten bytes reach
  // through the lookup list offset read at 8.
  if (!face || FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length < 10)
    return forms;
  std::vector<unsigned char> bytes(length);
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, bytes.data(), &length) != 0) return forms;
  const Table t(std::move(bytes));

  const size_t features = t.u16(6), lookups = t.u16(8);
  // The set runs a lookup shared by several features once, and in ascending index order.
  std::set<unsigned> wanted;
  const unsigned featureCount = t.u16(features);
  for (unsigned i = 0; i < featureCount && t.has(features + 2 + 6 * i, 6); ++i) {
    const size_t record = features + 2 + 6 * i;
    const unsigned long tag = t.u32(record);
    if (tag != FT_MAKE_TAG('v', 'e', 'r', 't') && tag != FT_MAKE_TAG('v', 'r', 't', '2')) continue;
    const size_t feature = features + t.u16(record + 4);
    const unsigned count = t.u16(feature + 2);
    for (unsigned k = 0; k < count && t.has(feature + 4 + 2 * k, 2); ++k) wanted.insert(t.u16(feature + 4 + 2 * k));
  }
  const unsigned lookupCount = t.u16(lookups);
  for (unsigned index : wanted)
    if (index < lookupCount) lookup(t, lookups + t.u16(lookups + 2 + 2 * index), forms);
  return forms;
}

}  // namespace qpl
