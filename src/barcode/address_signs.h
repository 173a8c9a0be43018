// SPDX-License-Identifier: MIT
// What each character of an address means to the customer barcode rules, after the
// character forms are settled: full-width ASCII counts as ASCII, the hyphen-like signs as
// the hyphen, the ideographic space as a blank, lower-case letters as capitals.
#pragma once

namespace quorvel {

enum class Sign : unsigned char {
  digit,       // 0-9; value: the digit
  letter,      // A-Z; value: the capital
  hyphen,      // '-' and the signs that count as it
  longVowel,   // the long-vowel mark, a hyphen only directly after a digit
  deleted,     // & / . and the middle dot: removed, the neighbours close up
  numeral,     // kanji numeral; value: 0-9, or kTen, kHundred, kThousand
  numberWord,  // 丁 番 号 線 の ノ: each starts a word that a kanji number may stand before
  chi,         // 地, which starts the word 地割
  wari,        // 割
  blank,       // space, tab, ideographic space
  other,       // everything else: kanji, kana, symbols, letters of other scripts
};

constexpr unsigned char kTen = 10, kHundred = 11, kThousand = 12;

struct CharacterSign {
  Sign sign;
  unsigned char value;
};

namespace detail {

struct AsciiSigns {
  CharacterSign sign[128];
};

constexpr AsciiSigns makeAsciiSigns() {
  AsciiSigns t{};
  for (int c = 0; c < 128; ++c) t.sign[c] = {Sign::other, 0};
  for (int c = '0'; c <= '9'; ++c) t.sign[c] = {Sign::digit, static_cast<unsigned char>(c - '0')};
  for (int c = 'A'; c <= 'Z'; ++c) t.sign[c] = {Sign::letter, static_cast<unsigned char>(c)};
  for (int c = 'a'; c <= 'z'; ++c) t.sign[c] = {Sign::letter, static_cast<unsigned char>(c - 'a' + 'A')};
  t.sign[static_cast<int>('-')] = {Sign::hyphen, 0};
  t.sign[static_cast<int>('&')] = t.sign[static_cast<int>('/')] = t.sign[static_cast<int>('.')] = {Sign::deleted, 0};
  t.sign[static_cast<int>(' ')] = t.sign[static_cast<int>('\t')] = {Sign::blank, 0};
  return t;
}

constexpr AsciiSigns kAsciiSigns = makeAsciiSigns();

// The characters beyond ASCII that have a meaning of their own (besides the full-width
// ASCII forms), open-addressed: one multiplication and, as a rule, one comparison find a
// character or show that it has none.
constexpr unsigned kSignSlots = 128;

struct SignTable {
  char32_t character[kSignSlots];  // 0: a free slot
  CharacterSign sign[kSignSlots];
};

extern const SignTable kSignTable;

constexpr unsigned signSlot(char32_t c) {
  return static_cast<unsigned>((static_cast<unsigned long long>(c) * 0x9E3779B1u) >> 16) % kSignSlots;
}

}  // namespace detail

inline CharacterSign signOf(char32_t c) {
  if (c < 0x80) return detail::kAsciiSigns.sign[c];
  if (c >= 0xFF01 && c <= 0xFF5E) return detail::kAsciiSigns.sign[c - 0xFEE0];  // full-width
  for (unsigned slot = detail::signSlot(c);; slot = (slot + 1) % detail::kSignSlots) {
    if (detail::kSignTable.character[slot] == c) return detail::kSignTable.sign[slot];
    if (detail::kSignTable.character[slot] == 0) return {Sign::other, 0};
  }
}

}  // namespace quorvel
