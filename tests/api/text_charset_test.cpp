// SPDX-License-Identifier: MIT
// 8-bit text is read in the code page of the selected font's character set, as GDI maps
// them: the bytes drawn with TextOutA give the same pixels as the characters they stand
// for drawn with TextOutW.  Runs on both platforms, so GDI under Wine confirms the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "white_page.h"

namespace {

using testing_support::WhitePage;

struct CharSetText {
  const char *name;
  DWORD charSet;
  const char *face;
  const char *bytes;
  std::vector<WCHAR> characters;
};

const CharSetText kTexts[] = {
    {"ANSI (1252)", ANSI_CHARSET, "DejaVu Sans", "caf\xE9 \x80\x96", {'c', 'a', 'f', 0xE9, ' ', 0x20AC, 0x2013}},
    {"Greek (1253)", GREEK_CHARSET, "DejaVu Sans", "\xC1\xE8\xDE\xED\xE1", {0x0391, 0x03B8, 0x03AE, 0x03BD, 0x03B1}},
    {"Russian (1251)", RUSSIAN_CHARSET, "DejaVu Sans", "\xCC\xEE\xF1\xEA\xE2\xE0", {0x041C, 0x043E, 0x0441, 0x043A, 0x0432, 0x0430}},
    {"Eastern Europe (1250)", EASTEUROPE_CHARSET, "DejaVu Sans", "\x8A\xE8\xF8\xB9", {0x0160, 0x010D, 0x0159, 0x0105}},
    {"Turkish (1254)", TURKISH_CHARSET, "DejaVu Sans", "\xDD\xFE\xF0", {0x0130, 0x015F, 0x011F}},
    {"Shift-JIS (932)", SHIFTJIS_CHARSET, "MS Gothic", "\x93\x8C\x8B\x9E abc", {0x6771, 0x4EAC, ' ', 'a', 'b', 'c'}},
};

std::vector<uint32_t> drawn(const CharSetText &t, bool wide) {
  WhitePage page(240, 48);
  SetBkMode(page.dc(), TRANSPARENT);
  HFONT font = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, t.charSet, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, t.face);
  HGDIOBJ previous = SelectObject(page.dc(), font);
  if (wide)
    TextOutW(page.dc(), 4, 4, t.characters.data(), static_cast<int>(t.characters.size()));
  else
    TextOutA(page.dc(), 4, 4, t.bytes, static_cast<int>(std::string(t.bytes).size()));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) pixels.push_back(page.pixel(x, y));
  SelectObject(page.dc(), previous);
  DeleteObject(font);
  return pixels;
}

TEST(TextCharacterSets, BytesReadInTheCharacterSetsCodePage) {
  for (const CharSetText &t : kTexts) {
    const std::vector<uint32_t> bytes = drawn(t, false), characters = drawn(t, true);
    size_t ink = 0;
    for (uint32_t p : characters) ink += p != 0xFFFFFF;
    EXPECT_GT(ink, 50u) << t.name;
    EXPECT_TRUE(bytes == characters) << t.name;
  }
}

}  // namespace
