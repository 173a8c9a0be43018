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

CharacterSign signOf(char32_t c);

}  // namespace quorvel
