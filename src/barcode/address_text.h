// SPDX-License-Identifier: MIT
// Reading the characters of address text, UTF-8 or code page 932, one at a time and in
// place: no conversion buffer, no heap, no state between calls.
#pragma once

namespace quorvel {

enum class TextEncoding { utf8, cp932 };

// One character read at a byte position.  `length` is the number of bytes it takes, 0 at
// the terminating zero, -1 when the bytes there are not a character of the encoding.
struct TextCharacter {
  char32_t value;
  int length;
};

// Code page 932 characters that the address rules never look at are not turned into
// Unicode: they read as kUnmappedCharacter + their two-byte code, distinct from each other
// and from every Unicode value.
constexpr char32_t kUnmappedCharacter = 0x110000;

// The character beyond ASCII that starts at `at`, for readTextCharacter.
TextCharacter readCp932Sequence(const char *at);

inline TextCharacter readUtf8Sequence(const char *at) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(at);
  const unsigned char b = s[0];
  int length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, value = b & 0x0F;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, value = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, -1};
  }
  for (int k = 1; k < length; ++k) {
    // A zero byte fails the range test, so the read never passes the terminator.
    const unsigned char c = s[k];
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return {0, -1};
    value = (value << 6) | (c & 0x3F);
  }
  return {value, length};
}

// The character that starts at `at` (which must lie within a zero-terminated string).
// UTF-8 is read strictly: overlong forms, encoded surrogates, values above U+10FFFF and
// cut sequences are not characters.  Code page 932 accepts the byte pairs that the code
// page assigns (user-defined rows included) and the single bytes 0x00-0x7F and 0xA1-0xDF.
inline TextCharacter readTextCharacter(TextEncoding encoding, const char *at) {
  const unsigned char b = static_cast<unsigned char>(*at);
  if (b < 0x80) return {b, b == 0 ? 0 : 1};  // ASCII reads the same in both
  return encoding == TextEncoding::utf8 ? readUtf8Sequence(at) : readCp932Sequence(at);
}

// True when the whole zero-terminated text is made of characters of the encoding.
bool isValidText(TextEncoding encoding, const char *text);

}  // namespace quorvel
