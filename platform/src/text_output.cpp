// SPDX-License-Identifier: MIT
// Text output (TextOutA, TextOutW) and the queries about the selected font
// (GetGlyphIndicesW, GetTextFaceA, GetTextMetricsA).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device_context.h"
#include "gdi_objects.h"
#include "text_codepage.h"
#include "text_fonts.h"
#include "text_glyph_images.h"
#include "trace.h"
#include "utf8.h"

namespace qpl {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kItalicShear = 0.2;  // the slant given to a font that has no italic

// A copy of the font selected into the device context; a context with none (or an
// object the table does not describe) draws in the default font.
LogicalFont selectedFont(const DeviceContext &dc) {
  const LogicalFont *logical = fontOf(dc.font);
  return logical ? *logical : LogicalFont();
}

void setColour(cairo_t *cr, COLORREF colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

double radians(int tenthsOfDegree) { return tenthsOfDegree * kPi / 1800.0; }

cairo_matrix_t layoutMatrix(const FontInstance &instance) {
  const double em = instance.emSize;
  cairo_matrix_t layout;
  cairo_matrix_init(&layout, em * instance.scaleX, 0,
                    instance.font->shearItalic ? -kItalicShear * em : 0, em, 0, 0);
  return layout;
}

cairo_font_options_t *textOptions() {
  cairo_font_options_t *options = cairo_font_options_create();
  // Unhinted advances keep widths proportional to the size, as on a printer; they are
  // rounded to whole pixels below as GDI rounds them.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

// The glyphs of a line with their pen positions in whole device pixels, as GDI places
// them: every advance is rounded to the nearest pixel, the character extra follows each
// character, and in a fixed-pitch font a character wider than the half-width cell takes
// exactly two of them.  In vertical writing, full-width characters stand upright (in
// their vertical forms, where the font has them) and the others lie along the line.
struct TextLayout {
  std::vector<cairo_glyph_t> glyphs;  // x: pen position along the baseline
  std::vector<int> advances;          // with the extra
  std::vector<bool> upright;
  int width = 0;
};

bool layoutText(cairo_scaled_font_t *scaled, const FontInstance &instance,
                const std::u32string &points, int extra, bool vertical, TextLayout &out) {
  const std::string utf8 = codePointsToUtf8(points);
  cairo_glyph_t *glyphs = nullptr;
  int count = 0;
  cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
      nullptr, nullptr);
  if (status != CAIRO_STATUS_SUCCESS || count <= 0) {
    if (glyphs) cairo_glyph_free(glyphs);
    return false;
  }
  const MatchedFont &font = *instance.font;
  const int half = std::max(1, instance.averageWidth);
  // GDI scales advances, in whole font units, at whole pixels per em across the line, and
  // rounds each to the nearest pixel (halves up).
  const double across = instance.emSize * instance.scaleX;
  const long long upem = std::max(1, font.unitsPerEm);
  const long long ppem = std::max(1LL, std::llround(across));
  auto wholePixels = [&](double advance) {
    const long long units = across > 0 ? std::llround(advance / across * upem) : 0;
    const long long twice = 2 * units * ppem + upem;
    return twice >= 0 ? twice / (2 * upem) : -((-twice + 2 * upem - 1) / (2 * upem));
  };
  out.glyphs.assign(glyphs, glyphs + count);
  out.advances.resize(static_cast<size_t>(count));
  out.upright.assign(static_cast<size_t>(count), false);
  long long pen = 0;
  for (int i = 0; i < count; ++i) {
    double advance;
    if (i + 1 < count) {
      advance = glyphs[i + 1].x - glyphs[i].x;
    } else {
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(scaled, &glyphs[i], 1, &extents);
      advance = extents.x_advance;
    }
    const long long whole = wholePixels(advance);
    const bool wide = whole > 1.5 * half;
    long long rounded = font.fixedPitch && wide ? 2LL * half : whole;
    out.glyphs[static_cast<size_t>(i)].x = static_cast<double>(pen);
    out.glyphs[static_cast<size_t>(i)].y = 0;
    // A blank leaves no ink either way; standing with its upright neighbours it keeps a
    // vertical line one column for whoever reads the text back from a document.
    const bool blank = static_cast<size_t>(i) < points.size() &&
                       (points[static_cast<size_t>(i)] == ' ' || points[static_cast<size_t>(i)] == 0xA0);
    if (vertical && (wide || blank)) out.upright[static_cast<size_t>(i)] = true;
    if (vertical && wide) {
      auto form = font.verticalForms.find(static_cast<unsigned>(glyphs[i].index));
      if (form != font.verticalForms.end()) out.glyphs[static_cast<size_t>(i)].index = form->second;
    }
    rounded += extra;
    out.advances[static_cast<size_t>(i)] = static_cast<int>(std::clamp(rounded, -(1LL << 30), 1LL << 30));
    pen = std::clamp(pen + rounded, -(1LL << 30), 1LL << 30);
  }
  out.width = static_cast<int>(pen);
  cairo_glyph_free(glyphs);
  return true;
}

// Shows the glyphs together with the characters they stand for, one cluster each, so that
// a PDF maps every glyph back to its character (a vertical form too, which the font's
// character map does not reach) and the text extracts as drawn.  Without one character a
// glyph, the glyphs go alone.
void showGlyphsWithText(cairo_t *cr, const std::vector<cairo_glyph_t> &glyphs,
                        const std::u32string &characters) {
  const int n = static_cast<int>(glyphs.size());
  if (characters.size() != glyphs.size()) {
    cairo_show_glyphs(cr, glyphs.data(), n);
    return;
  }
  std::string text;
  std::vector<cairo_text_cluster_t> clusters(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const size_t before = text.size();
    utf8::append(text, characters[i]);
    clusters[i].num_bytes = static_cast<int>(text.size() - before);
    clusters[i].num_glyphs = 1;
  }
  cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(), n,
                         clusters.data(), n, static_cast<cairo_text_cluster_flags_t>(0));
}

// Draws the code points with the reference point (x, y) at the top left of the text's
// cell: the baseline runs ascent pixels below it, turned counter-clockwise by the
// escapement.  Each character is followed by the device context's extra spacing.
void drawText(DeviceContext &dc, int x, int y, const std::u32string &points) {
  cairo_t *cr = dc.cr;
  if (!cr || points.empty()) return;
  const LogicalFont logical = selectedFont(dc);
  FontInstance instance = instantiateFont(logical, dc.dpiY);
  const MatchedFont &font = *instance.font;
  double em = instance.emSize;
  if (em <= 0) return;

  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -radians(logical.escapement));  // Cairo's y axis points down

  const cairo_matrix_t layout = layoutMatrix(instance);
  cairo_set_font_face(cr, threadFontFace(font));
  cairo_set_font_matrix(cr, &layout);
  cairo_font_options_t *options = textOptions();
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  TextLayout line;
  if (!layoutText(cairo_get_scaled_font(cr), instance, points, dc.charExtra,
                  isVerticalFace(logical), line)) {
    cairo_restore(cr);
    return;
  }
  const double width = line.width;

  if (dc.bkMode == OPAQUE) {
    setColour(cr, dc.bkColor);
    cairo_rectangle(cr, 0, 0, width, instance.height);
    cairo_fill(cr);
  }

  // Characters along the line sit on the baseline.  Upright ones are turned a quarter
  // back, with their own cell's far side on the line's far side: GDI puts the cell's
  // top edge half the internal leading before the pen position.
  const int leading = std::max(0, instance.height - static_cast<int>(std::lround(em)));
  // Each glyph keeps its character where the layout made one glyph a character.
  const bool oneGlyphACharacter = line.glyphs.size() == points.size();
  std::vector<cairo_glyph_t> along, upright;
  std::u32string alongText, uprightText;
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    cairo_glyph_t g = line.glyphs[i];
    if (line.upright[i]) {
      g.x += instance.ascent - (leading + 1) / 2;
      g.y = instance.height - leading;
      upright.push_back(g);
      if (oneGlyphACharacter) uprightText += points[i];
    } else {
      g.y = instance.ascent;
      along.push_back(g);
      if (oneGlyphACharacter) alongText += points[i];
    }
  }
  setColour(cr, dc.textColor);
  auto show = [&](const std::vector<cairo_glyph_t> &glyphs, const std::u32string &characters,
                  const cairo_matrix_t &matrix) {
    if (glyphs.empty()) return;
    cairo_set_font_matrix(cr, &matrix);
    if (!paintGlyphImages(cr, font, glyphs.data(), static_cast<int>(glyphs.size())))
      showGlyphsWithText(cr, glyphs, characters);
  };
  // In the advanced graphics mode the glyphs turn by the orientation, apart from the
  // baseline; otherwise they follow the escapement.
  cairo_matrix_t alongMatrix = layout;
  if (dc.graphicsMode == GM_ADVANCED && logical.orientation != logical.escapement) {
    cairo_matrix_t turn;
    cairo_matrix_init_rotate(&turn, -radians(logical.orientation - logical.escapement));
    cairo_matrix_multiply(&alongMatrix, &layout, &turn);
  }
  show(along, alongText, alongMatrix);
  cairo_matrix_t quarter, uprightMatrix;
  cairo_matrix_init_rotate(&quarter, -kPi / 2);
  cairo_matrix_multiply(&uprightMatrix, &layout, &quarter);
  show(upright, uprightText, uprightMatrix);

  double scale = em / font.unitsPerEm;
  if (logical.underline) {
    double thickness = std::max(1.0, std::round(font.underlineThickness * scale));
    double below = std::max(1.0, std::round(-font.underlinePosition * scale));
    cairo_rectangle(cr, 0, instance.ascent + below - thickness / 2, width, thickness);
    cairo_fill(cr);
  }
  if (logical.strikeOut) {
    double thickness = std::max(1.0, std::round(font.strikeoutSize * scale));
    double above = std::round(font.strikeoutPosition * scale);
    cairo_rectangle(cr, 0, instance.ascent - above, width, thickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// The line's pen positions for a device context's selected font, without drawing.
bool measureText(const DeviceContext &dc, const std::u32string &points, TextLayout &line,
                 int &height) {
  const LogicalFont logical = selectedFont(dc);
  FontInstance instance = instantiateFont(logical, dc.dpiY);
  height = instance.height;
  if (points.empty()) return true;
  if (instance.emSize <= 0) return false;
  const cairo_matrix_t layout = layoutMatrix(instance);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t *options = textOptions();
  cairo_scaled_font_t *scaled =
      cairo_scaled_font_create(instance.font->face, &layout, &identity, options);
  cairo_font_options_destroy(options);
  bool ok = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS &&
            layoutText(scaled, instance, points, dc.charExtra, isVerticalFace(logical), line);
  cairo_scaled_font_destroy(scaled);
  return ok;
}

BOOL textOut(HDC hdc, int x, int y, const std::u32string &points) {
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return FALSE;
  drawText(*dc, x, y, points);
  return TRUE;
}

}  // namespace
}  // namespace qpl

using qpl::DeviceContext;

extern "C" QPL_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  qpl::TraceLine("TextOutA").num(x).num(y).bytes(text, count).num(count);
  if (count < 0 || (!text && count > 0)) return FALSE;
  DeviceContext *dc = qpl::findDeviceContext(hdc);
  if (!dc) return FALSE;
  // The bytes are text in the code page of the font's character set.
  const qpl::LogicalFont logical = qpl::selectedFont(*dc);
  qpl::Utf16Text wide = qpl::decodeCodePage(qpl::codePageOfCharSet(logical.charSet), text,
                                            static_cast<size_t>(count), false);
  std::u32string points = qpl::utf16ToCodePoints(
      reinterpret_cast<const WCHAR *>(wide.text.data()), wide.text.size());
  return qpl::textOut(hdc, x, y, points);
}

extern "C" QPL_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  qpl::TraceLine("TextOutW").num(x).num(y).wide(text, count).num(count);
  if (count < 0 || (!text && count > 0)) return FALSE;
  return qpl::textOut(hdc, x, y, qpl::utf16ToCodePoints(text, static_cast<size_t>(count)));
}

extern "C" QPL_API DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD *indices,
                                          DWORD flags) {
  qpl::TraceLine("GetGlyphIndicesW").wide(text, count).num(count).word(indices ? "ptr" : "null").num(flags);
  DeviceContext *dc = qpl::findDeviceContext(hdc);
  if (!dc || count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
  auto font = qpl::matchFont(qpl::selectedFont(*dc));
  // One index per code unit, as GDI gives them: a surrogate alone names no character.
  for (int i = 0; i < count; ++i) {
    unsigned index = text[i] >= 0xD800 && text[i] < 0xE000 ? 0 : qpl::glyphIndex(*font, text[i]);
    if (index == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS)) index = 0xFFFF;
    indices[i] = static_cast<WORD>(std::min(index, 0xFFFFu));
  }
  return static_cast<DWORD>(count);
}

extern "C" QPL_API int GetTextFaceA(HDC hdc, int size, LPSTR name) {
  qpl::TraceLine("GetTextFaceA").num(size).word(name ? "ptr" : "null");
  DeviceContext *dc = qpl::findDeviceContext(hdc);
  if (!dc) return 0;
  const qpl::LogicalFont logical = qpl::selectedFont(*dc);
  std::string family = (qpl::isVerticalFace(logical) ? "@" : "") + qpl::matchFont(logical)->family;
  int needed = static_cast<int>(family.size()) + 1;
  if (!name) return needed;
  if (size <= 0) return 0;
  int copied = std::min(needed - 1, size - 1);
  std::memcpy(name, family.data(), static_cast<size_t>(copied));
  name[copied] = '\0';
  return copied;  // the bytes before the terminator, as GDI counts them
}

extern "C" QPL_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  qpl::TraceLine("GetTextMetricsA").word(metrics ? "ptr" : "null");
  DeviceContext *dc = qpl::findDeviceContext(hdc);
  if (!dc || !metrics) return FALSE;
  const qpl::LogicalFont logical = qpl::selectedFont(*dc);
  qpl::FontInstance instance = qpl::instantiateFont(logical, dc->dpiY);
  const qpl::MatchedFont &font = *instance.font;
  TEXTMETRICA tm{};
  tm.tmHeight = instance.height;
  tm.tmAscent = instance.ascent;
  tm.tmDescent = instance.descent;
  tm.tmInternalLeading = std::max(0, instance.height - static_cast<int>(std::lround(instance.emSize)));
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = instance.averageWidth;
  tm.tmMaxCharWidth = static_cast<LONG>(
      std::lround(font.maxAdvance * instance.emSize / font.unitsPerEm * instance.scaleX));
  tm.tmWeight = logical.weight <= 0 ? FW_NORMAL : logical.weight;
  tm.tmItalic = logical.italic ? 255 : 0;
  tm.tmUnderlined = logical.underline ? 255 : 0;
  tm.tmStruckOut = logical.strikeOut ? 255 : 0;
  // GDI's TMPF_FIXED_PITCH bit is set for variable-pitch fonts.
  // The family is the font's own: modern for fixed pitch, else roman for serif faces
  // and swiss for the others.
  BYTE family = FF_MODERN;
  if (!font.fixedPitch) family = font.serif ? FF_ROMAN : FF_SWISS;
  tm.tmPitchAndFamily = static_cast<BYTE>(family | (font.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                          (font.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
  tm.tmCharSet = logical.charSet == SHIFTJIS_CHARSET && font.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  *metrics = tm;
  return TRUE;
}

// Extents in the device context's font: the cell height, and the width up to the end of
// each character (with the character extra), as TextOutW would place them.
extern "C" QPL_API BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent,
                                              int *fit, int *extents, SIZE *size) {
  qpl::TraceLine("GetTextExtentExPointW").wide(text, count).num(count).num(maxExtent);
  DeviceContext *dc = qpl::findDeviceContext(hdc);
  if (!dc || count < 0 || (count > 0 && !text) || !size) return FALSE;
  qpl::TextLayout line;
  int height = 0;
  const std::u32string points = qpl::utf16ToCodePoints(text, static_cast<size_t>(count));
  if (!qpl::measureText(*dc, points, line, height)) return FALSE;
  // One extent per code unit: both units of a surrogate pair end where the character does.
  int fitted = 0, end = 0;
  size_t glyph = 0;
  for (int i = 0; i < count; ++i) {
    const bool trailing = i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 &&
                          text[i - 1] < 0xDC00;
    if (!trailing && glyph < line.advances.size()) end += line.advances[glyph++];
    if (extents) extents[i] = end;
    if (maxExtent < 0 || end <= maxExtent) fitted = i + 1;
  }
  if (fit) *fit = fitted;
  size->cx = line.width;
  size->cy = height;
  return TRUE;
}

extern "C" QPL_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE *size) {
  return GetTextExtentExPointW(hdc, text, count, -1, nullptr, nullptr, size);
}
