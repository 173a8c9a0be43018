// SPDX-License-Identifier: MIT
// Code-page conversions of the text part of the layer: 8-bit text into UTF-16 and on
// into code points for drawing.
#pragma once

#include <string>

#include "quorvel_platform.h"

namespace qpl {

constexpr UINT kCodePageShiftJis = 932;
constexpr UINT kCodePageWestern = 1252;
// What CP_ACP and the ANSI/DEFAULT character sets mean in this layer.
constexpr UINT kAnsiCodePage = kCodePageWestern;

// Result of a conversion: ok is false when the code page is unknown or, with
// strict set, when the input holds a byte sequence that the code page does not define.
struct Utf16Text {
  std::u16string text;
  bool ok = true;
};

// Converts count bytes (zeros included) from the code page.  Without strict, undefined
// sequences become U+FFFD (the katakana middle dot in code page 932, as in Windows).
// CP_UTF8, CP_ACP (1252) and the Windows code pages that iconv knows as CPnnn are known.
Utf16Text decodeCodePage(UINT codePage, const char *bytes, size_t count, bool strict);

// The code page that text in a font of this character set is written in, as GDI maps them.
UINT codePageOfCharSet(DWORD charSet);

// UTF-16 into code points; a lone surrogate becomes U+FFFD.
std::u32string utf16ToCodePoints(const WCHAR *text, size_t count);
std::string codePointsToUtf8(const std::u32string &points);

}  // namespace qpl
