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

// The character that starts at `at` (which must lie within a zero-terminated string).
// UTF-8 is read strictly: overlong forms, encoded surrogates, values above U+10FFFF and
// cut sequences are not characters.  Code page 932 accepts the byte pairs that the code
// page assigns (user-defined rows included) and the single bytes 0x00-0x7F and 0xA1-0xDF.
TextCharacter readTextCharacter(TextEncoding encoding, const char *at);

// True when the whole zero-terminated text is made of characters of the encoding.
bool isValidText(TextEncoding encoding, const char *text);

}  // namespace quorvel
