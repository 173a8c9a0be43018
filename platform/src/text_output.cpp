// SPDX-License-Identifier: MIT
// Text output (TextOutA, TextOutW) and the queries about the selected font
// (GetGlyphIndicesW, GetTextFaceA, GetTextMetricsA).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "device_context.h"
#include "gdi_objects.h"
#include "text_codepage.h"
#include "text_fonts.h"
#include "text_glyph_images.h"
#include "trace.h"

namespace qpl {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kItalicShear = 0.2;  // the slant given to a font that has no italic

// A copy of the font selected into the device context; a context with none (or an
// object the table does not describe) draws in the default font.
FontSpec selectedFont(const DeviceContext &dc) {
  const FontSpec *logical = fontOf(dc.font);
  return logical ? *logical : FontSpec();
}

void setColour(cairo_t *cr, COLORREF colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

double radians(int tenthsOfDegree) { return tenthsOfDegree * kPi / 1800.0; }

// Draws the code points with the reference point (x, y) at the top left of the text's
// cell: the baseline runs ascent pixels below it, turned counter-clockwise by the
// escapement.  Each character is followed by the device context's extra spacing.
void drawText(DeviceContext &dc, int x, int y, const std::u32string &points) {
  cairo_t *cr = dc.cr;
  if (!cr || points.empty()) return;
  const FontSpec logical = selectedFont(dc);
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

  cairo_matrix_t layout;
  cairo_matrix_init(&layout, em * instance.scaleX, 0, font.shearItalic ? -kItalicShear * em : 0,
                    em, 0, 0);
  cairo_set_font_face(cr, font.face);
  cairo_set_font_matrix(cr, &layout);
  cairo_font_options_t *options = cairo_font_options_create();
  // Unhinted advances keep widths proportional to the size, as on a printer.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  std::string utf8 = codePointsToUtf8(points);
  cairo_glyph_t *glyphs = nullptr;
  int count = 0;
  cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      cairo_get_scaled_font(cr), 0, instance.ascent, utf8.data(), static_cast<int>(utf8.size()),
      &glyphs, &count, nullptr, nullptr, nullptr);
  if (status != CAIRO_STATUS_SUCCESS || count <= 0) {
    if (glyphs) cairo_glyph_free(glyphs);
    cairo_restore(cr);
    return;
  }
  double lastAdvance = 0;
  {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(cairo_get_scaled_font(cr), &glyphs[count - 1], 1, &extents);
    lastAdvance = extents.x_advance;
  }
  double extra = dc.charExtra;
  for (int i = 0; i < count; ++i) glyphs[i].x += extra * i;
  double width = glyphs[count - 1].x + lastAdvance + extra;

  if (dc.bkMode == OPAQUE) {
    setColour(cr, dc.bkColor);
    cairo_rectangle(cr, 0, 0, width, instance.height);
    cairo_fill(cr);
  }

  // In the advanced graphics mode the glyphs turn by the orientation, apart from the
  // baseline; otherwise they follow the escapement.
  if (dc.graphicsMode == GM_ADVANCED && logical.orientation != logical.escapement) {
    cairo_matrix_t turn, turned;
    cairo_matrix_init_rotate(&turn, -radians(logical.orientation - logical.escapement));
    cairo_matrix_multiply(&turned, &layout, &turn);
    cairo_set_font_matrix(cr, &turned);
  }
  setColour(cr, dc.textColor);
  if (!paintGlyphImages(cr, font, glyphs, count)) cairo_show_glyphs(cr, glyphs, count);
  cairo_glyph_free(glyphs);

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
  const qpl::FontSpec logical = qpl::selectedFont(*dc);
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
  std::string family = qpl::matchFont(qpl::selectedFont(*dc))->family;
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
  const qpl::FontSpec logical = qpl::selectedFont(*dc);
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
