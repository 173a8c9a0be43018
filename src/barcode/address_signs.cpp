// SPDX-License-Identifier: MIT
#include "barcode/address_signs.h"

namespace quorvel {
namespace {

struct SignedCharacter {
  char32_t character;
  CharacterSign sign;
};

// Non-ASCII characters with a meaning of their own, besides the full-width ASCII forms.
constexpr SignedCharacter kSigned[] = {
    {0x2010, {Sign::hyphen, 0}},      {0x2011, {Sign::hyphen, 0}},
    {0x2012, {Sign::hyphen, 0}},      {0x2013, {Sign::hyphen, 0}},
    {0x2014, {Sign::hyphen, 0}},      {0x2015, {Sign::hyphen, 0}},
    {0x2043, {Sign::hyphen, 0}},      {0x2212, {Sign::hyphen, 0}},
    {0xFE58, {Sign::hyphen, 0}},      {0xFE63, {Sign::hyphen, 0}},
    {0x30FC, {Sign::longVowel, 0}},   {0xFF70, {Sign::longVowel, 0}},
    {0x30FB, {Sign::deleted, 0}},     {0xFF65, {Sign::deleted, 0}},
    {0x3000, {Sign::blank, 0}},
    {0x3007, {Sign::numeral, 0}},     {0x96F6, {Sign::numeral, 0}},          // 〇 零
    {0x4E00, {Sign::numeral, 1}},     {0x4E8C, {Sign::numeral, 2}},          // 一 二
    {0x4E09, {Sign::numeral, 3}},     {0x56DB, {Sign::numeral, 4}},          // 三 四
    {0x4E94, {Sign::numeral, 5}},     {0x516D, {Sign::numeral, 6}},          // 五 六
    {0x4E03, {Sign::numeral, 7}},     {0x516B, {Sign::numeral, 8}},          // 七 八
    {0x4E5D, {Sign::numeral, 9}},     {0x5341, {Sign::numeral, kTen}},       // 九 十
    {0x767E, {Sign::numeral, kHundred}}, {0x5343, {Sign::numeral, kThousand}},  // 百 千
    {0x4E01, {Sign::numberWord, 0}},  {0x756A, {Sign::numberWord, 0}},       // 丁 番
    {0x53F7, {Sign::numberWord, 0}},  {0x7DDA, {Sign::numberWord, 0}},       // 号 線
    {0x306E, {Sign::numberWord, 0}},  {0x30CE, {Sign::numberWord, 0}},       // の ノ
    {0x5730, {Sign::chi, 0}},         {0x5272, {Sign::wari, 0}},             // 地 割
};

CharacterSign asciiSign(char32_t c) {
  if (c >= '0' && c <= '9') return {Sign::digit, static_cast<unsigned char>(c - '0')};
  if (c >= 'A' && c <= 'Z') return {Sign::letter, static_cast<unsigned char>(c)};
  if (c >= 'a' && c <= 'z') return {Sign::letter, static_cast<unsigned char>(c - 'a' + 'A')};
  switch (c) {
    case '-': return {Sign::hyphen, 0};
    case '&': case '/': case '.': return {Sign::deleted, 0};
    case ' ': case '\t': return {Sign::blank, 0};
    default: return {Sign::other, 0};
  }
}

}  // namespace

CharacterSign signOf(char32_t c) {
  if (c < 0x80) return asciiSign(c);
  if (c >= 0xFF01 && c <= 0xFF5E) return asciiSign(c - 0xFEE0);  // full-width ASCII forms
  for (const SignedCharacter &s : kSigned)
    if (s.character == c) return s.sign;
  return {Sign::other, 0};
}

}  // namespace quorvel
