// SPDX-License-Identifier: MIT
#include "barcode/address_town.h"

#include "barcode/address_signs.h"

namespace quorvel {
namespace {

// Half-width katakana and signs U+FF61 ... U+FF9F as their full-width forms.
constexpr char16_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
static_assert(sizeof kFullWidthKana / sizeof kFullWidthKana[0] == 0xFF9F - 0xFF61 + 1,
              "one entry per half-width character");

char32_t fullWidthForm(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;  // full-width ASCII as ASCII
  if (c == 0x3000) return ' ';
  if (c >= 0xFF61 && c <= 0xFF9F) return kFullWidthKana[c - 0xFF61];
  return c;
}

bool isVoicingMark(char32_t c) { return c == 0x3099 || c == 0x309B; }
bool isSemiVoicingMark(char32_t c) { return c == 0x309A || c == 0x309C; }

// The kana that a following voicing mark turns into, or 0.
char32_t voiced(char32_t c) {
  const bool katakana = c >= 0x30A1 && c <= 0x30F6;
  const char32_t k = katakana ? c : c + 0x60;  // hiragana compared as katakana
  if (!katakana && !(c >= 0x3041 && c <= 0x3096)) return 0;
  char32_t result = 0;
  if ((k >= 0x30AB && k <= 0x30C1 && (k - 0x30AB) % 2 == 0) || k == 0x30C4 || k == 0x30C6 ||
      k == 0x30C8)
    result = k + 1;  // カ キ ... チ, ツ テ ト
  else if (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0)
    result = k + 1;  // ハ ヒ フ ヘ ホ
  else if (k == 0x30A6)
    result = 0x30F4;  // ウ
  if (!result) return 0;
  return katakana ? result : result - 0x60;
}

char32_t semiVoiced(char32_t c) {
  const bool katakana = c >= 0x30A1 && c <= 0x30F6;
  const char32_t k = katakana ? c : c + 0x60;
  if (!katakana && !(c >= 0x3041 && c <= 0x3096)) return 0;
  if (!(k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0)) return 0;
  return katakana ? k + 2 : k + 2 - 0x60;
}

// ヶ, ケ and が are written for the same sound in place names (霞が関, 霞ヶ関, 霞ケ関).
char32_t sameSound(char32_t c) { return c == 0x30F6 || c == 0x304C ? 0x30B1 : c; }

struct Key {
  char32_t value;
  int length;  // bytes, 0 at the end of the text
};

// The comparison key of the character at `at`, with a voicing mark that follows it.
Key keyAt(TextEncoding encoding, const char *at) {
  const TextCharacter c = readTextCharacter(encoding, at);
  if (c.length <= 0) return {0, 0};
  char32_t value = fullWidthForm(c.value);
  int length = c.length;
  const TextCharacter mark = readTextCharacter(encoding, at + length);
  if (mark.length > 0) {
    const char32_t m = fullWidthForm(mark.value);
    const char32_t combined = isVoicingMark(m) ? voiced(value) : isSemiVoicingMark(m) ? semiVoiced(value) : 0;
    if (combined) {
      value = combined;
      length += mark.length;
    }
  }
  return {sameSound(value), length};
}

// The end of `town` matched at `at`, or null.
const char *matchAt(TextEncoding encoding, const char *at, const char *town) {
  for (;;) {
    const Key t = keyAt(encoding, town);
    if (t.length == 0) return at;
    const Key a = keyAt(encoding, at);
    if (a.length == 0 || a.value != t.value) return nullptr;
    town += t.length;
    at += a.length;
  }
}

bool startsNumber(TextEncoding encoding, const char *at) {
  const Sign s = signOf(readTextCharacter(encoding, at).value).sign;
  return s == Sign::digit || s == Sign::numeral;
}

}  // namespace

const char *partBAfterTown(TextEncoding encoding, const char *address, const char *town) {
  int characters = 0;
  for (const char *t = town; *t; t += readTextCharacter(encoding, t).length)
    if (++characters > kMaxTownCharacters) return nullptr;
  if (characters == 0) return nullptr;

  const char *cut = nullptr;
  const char *firstEnd = nullptr;
  for (const char *at = address; *at; at += readTextCharacter(encoding, at).length) {
    if (firstEnd && at >= firstEnd && startsNumber(encoding, at)) break;
    if (const char *end = matchAt(encoding, at, town)) {
      cut = end;
      if (!firstEnd) firstEnd = end;
    }
  }
  return cut;
}

AddressDataOutcome addressDataFromFullAddress(TextEncoding encoding, const char *postalCode,
                                              const char *fullAddress, const char *townName,
                                              AddressData &data) {
  char postal[8];
  if (!postalCodeDigits(encoding, postalCode, postal)) return AddressDataOutcome::invalidPostalCode;
  if (!fullAddress || !townName || !isValidText(encoding, fullAddress) ||
      !isValidText(encoding, townName))
    return AddressDataOutcome::invalidText;
  const char *partB = partBAfterTown(encoding, fullAddress, townName);
  if (!partB) return AddressDataOutcome::townNotFound;
  return addressDataFromPartB(encoding, postalCode, partB, data);
}

}  // namespace quorvel
