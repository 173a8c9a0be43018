// SPDX-License-Identifier: MIT
// 8-bit text into UTF-16: UTF-8 by hand, Windows-1252 by table, Shift-JIS (code page 932)
// and the other Windows code pages through iconv.  Also MultiByteToWideChar and lstrlenW.
#include "text_codepage.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "trace.h"
#include "utf8.h"

namespace qpl {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// What Windows puts for bytes that code page 932 does not define: the katakana middle dot.
constexpr char16_t kShiftJisDefault = 0x30FB;

void appendCodePoint(std::u16string &out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// UTF-8 with each maximal ill-formed subsequence replaced by one U+FFFD, so that
// overlong forms, encoded surrogates and values above U+10FFFF never come through.
Utf16Text decodeUtf8(const unsigned char *s, size_t n, bool strict) {
  Utf16Text r;
  r.text.reserve(n);
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      r.text += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    int length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, cp = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, cp = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    size_t k = 1;
    bool good = length > 0;
    while (good && k < static_cast<size_t>(length)) {
      if (i + k >= n) {
        good = false;
        break;
      }
      unsigned char c = s[i + k];
      unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
      if (c < lo || c > hi) {
        good = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
      ++k;
    }
    if (good) {
      appendCodePoint(r.text, cp);
    } else {
      if (strict) {
        r.ok = false;
        return r;
      }
      r.text += kReplacement;
    }
    i += k;
  }
  return r;
}

// Windows-1252: Latin-1 except 0x80-0x9F.  The five bytes that the code page leaves
// undefined map to the C1 controls of the same value, as Windows does.
const char16_t kWestern80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Utf16Text decodeWestern(const unsigned char *s, size_t n) {
  Utf16Text r;
  r.text.resize(n);
  for (size_t i = 0; i < n; ++i)
    r.text[i] = s[i] >= 0x80 && s[i] < 0xA0 ? kWestern80[s[i] - 0x80] : s[i];
  return r;
}

// glibc's names for a Windows code page: CP932 has the Windows extensions (NEC and IBM
// rows, 0x5C as backslash), with plain Shift-JIS as the fallback where it is missing.
iconv_t openCodePage(UINT codePage) {
  iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(codePage)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1) && codePage == kCodePageShiftJis)
    cd = iconv_open("UTF-32LE", "SHIFT_JIS");
  return cd;
}

// What Windows puts for a byte sequence that the code page does not define.
char16_t defaultCharacterOf(UINT codePage) {
  return codePage == kCodePageShiftJis ? kShiftJisDefault : kReplacement;
}

Utf16Text decodeThroughIconv(UINT codePage, const unsigned char *s, size_t n, bool strict) {
  Utf16Text r;
  iconv_t cd = openCodePage(codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    r.ok = false;
    return r;
  }
  r.text.reserve(n);
  char *in = const_cast<char *>(reinterpret_cast<const char *>(s));
  size_t inLeft = n;
  std::vector<unsigned char> buffer(4 * 256);
  while (inLeft > 0) {
    char *out = reinterpret_cast<char *>(buffer.data());
    size_t outLeft = buffer.size();
    size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    int error = done == static_cast<size_t>(-1) ? errno : 0;
    size_t produced = buffer.size() - outLeft;
    for (size_t j = 0; j + 3 < produced; j += 4) {
      char32_t cp = buffer[j] | (buffer[j + 1] << 8) | (buffer[j + 2] << 16) |
                    (static_cast<char32_t>(buffer[j + 3]) << 24);
      appendCodePoint(r.text, cp);
    }
    if (error == E2BIG || error == 0) continue;
    // EILSEQ: a byte sequence that the code page does not define; EINVAL: a lead byte
    // at the end without its second byte.  Either way one byte is replaced and skipped.
    if (strict) {
      r.ok = false;
      break;
    }
    r.text += defaultCharacterOf(codePage);
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  return r;
}

}  // namespace

Utf16Text decodeCodePage(UINT codePage, const char *bytes, size_t count, bool strict) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(bytes);
  if (codePage == CP_ACP) codePage = kAnsiCodePage;
  switch (codePage) {
    case CP_UTF8: return decodeUtf8(s, count, strict);
    case kCodePageWestern: return decodeWestern(s, count);
    default: return decodeThroughIconv(codePage, s, count, strict);
  }
}

// The code page of each font character set, as GDI reads 8-bit text in such a font; the
// default and unknown character sets read the ANSI code page.
UINT codePageOfCharSet(DWORD charSet) {
  struct CharSetPage {
    DWORD charSet;
    UINT codePage;
  };
  static const CharSetPage kPages[] = {
      {ANSI_CHARSET, 1252},   {SHIFTJIS_CHARSET, 932},    {HANGUL_CHARSET, 949},
      {JOHAB_CHARSET, 1361},  {GB2312_CHARSET, 936},      {CHINESEBIG5_CHARSET, 950},
      {GREEK_CHARSET, 1253},  {TURKISH_CHARSET, 1254},    {VIETNAMESE_CHARSET, 1258},
      {HEBREW_CHARSET, 1255}, {ARABIC_CHARSET, 1256},     {BALTIC_CHARSET, 1257},
      {RUSSIAN_CHARSET, 1251}, {THAI_CHARSET, 874},       {EASTEUROPE_CHARSET, 1250},
      {OEM_CHARSET, 437},
  };
  for (const CharSetPage &p : kPages)
    if (p.charSet == charSet) return p.codePage;
  return kAnsiCodePage;
}

std::u32string utf16ToCodePoints(const WCHAR *text, size_t count) {
  std::u32string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t cu = text[i];
    if (cu >= 0xD800 && cu < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out += 0x10000 + ((cu - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cu >= 0xD800 && cu < 0xE000) {
      out += kReplacement;
    } else {
      out += cu;
    }
  }
  return out;
}

std::string codePointsToUtf8(const std::u32string &points) {
  std::string out;
  out.reserve(points.size() * 3);
  for (char32_t cp : points) utf8::append(out, cp);
  return out;
}

}  // namespace qpl

extern "C" QPL_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text,
                                           int textLength, LPWSTR wide, int wideLength) {
  {
    qpl::TraceLine line("MultiByteToWideChar");
    line.num(codePage).num(flags);
    if (!text) {
      line.word("null");
    } else if (textLength < 0) {
      line.str(text);
    } else {
      line.bytes(text, textLength);
    }
    line.num(textLength);
    line.word(wide ? "ptr" : "null").num(wideLength);
  }
  if (!text || textLength == 0 || textLength < -1 || wideLength < 0) return 0;
  size_t count = 0;
  if (textLength == -1) {
    while (text[count]) ++count;
    ++count;  // the terminator is converted and counted too
  } else {
    count = static_cast<size_t>(textLength);
  }
  qpl::Utf16Text converted =
      qpl::decodeCodePage(codePage, text, count, (flags & MB_ERR_INVALID_CHARS) != 0);
  if (!converted.ok) return 0;
  size_t needed = converted.text.size();
  if (needed > 0x7FFFFFFF) return 0;
  // No output buffer, or none of any size: the answer is the size that the text needs.
  if (!wide || wideLength == 0) return static_cast<int>(needed);
  if (needed > static_cast<size_t>(wideLength)) return 0;  // too small: nothing written
  for (size_t i = 0; i < needed; ++i) wide[i] = converted.text[i];
  return static_cast<int>(needed);
}

extern "C" QPL_API int lstrlenW(LPCWSTR text) {
  qpl::TraceLine("lstrlenW").word(text ? "ptr" : "null");
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}
