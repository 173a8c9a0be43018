// SPDX-License-Identifier: MIT
#include "barcode/address_signs.h"

namespace quorvel {
namespace {

struct SignedCharacter {
  char32_t character;
  CharacterSign sign;
};

// Characters beyond ASCII with a meaning of their own, besides the full-width ASCII forms.
constexpr SignedCharacter kSigned[] = {
    {0x2010, {Sign::hyphen, 0}},      {0x2011, {Sign::hyphen, 0}},
    {0x2012, {Sign::hyphen, 0}},      {0x2013, {Sign::hyphen, 0}},
    {0x2014, {Sign::hyphen, 0}},      {0x2015, {Sign::hyphen, 0}},
    {0x2043, {Sign::hyphen, 0}},      {0x2212, {Sign::hyphen, 0}},
    {0x3000, {Sign::blank, 0}},       {0x3007, {Sign::numeral, 0}},          // 〇
    {0x306E, {Sign::numberWord, 0}},  {0x30CE, {Sign::numberWord, 0}},       // の ノ
    {0x30FB, {Sign::deleted, 0}},     {0x30FC, {Sign::longVowel, 0}},
    {0x4E00, {Sign::numeral, 1}},     {0x4E01, {Sign::numberWord, 0}},       // 一 丁
    {0x4E03, {Sign::numeral, 7}},     {0x4E09, {Sign::numeral, 3}},          // 七 三
    {0x4E5D, {Sign::numeral, 9}},     {0x4E8C, {Sign::numeral, 2}},          // 九 二
    {0x4E94, {Sign::numeral, 5}},     {0x516B, {Sign::numeral, 8}},          // 五 八
    {0x516D, {Sign::numeral, 6}},     {0x5272, {Sign::wari, 0}},             // 六 割
    {0x5341, {Sign::numeral, kTen}},  {0x5343, {Sign::numeral, kThousand}},  // 十 千
    {0x53F7, {Sign::numberWord, 0}},  {0x56DB, {Sign::numeral, 4}},          // 号 四
    {0x5730, {Sign::chi, 0}},         {0x756A, {Sign::numberWord, 0}},       // 地 番
    {0x767E, {Sign::numeral, kHundred}}, {0x7DDA, {Sign::numberWord, 0}},    // 百 線
    {0x96F6, {Sign::numeral, 0}},     {0xFE58, {Sign::hyphen, 0}},           // 零
    {0xFE63, {Sign::hyphen, 0}},      {0xFF65, {Sign::deleted, 0}},
    {0xFF70, {Sign::longVowel, 0}},
};

constexpr detail::SignTable makeSignTable() {
  detail::SignTable t{};
  for (unsigned i = 0; i < detail::kSignSlots; ++i) t.character[i] = 0;
  for (const SignedCharacter &s : kSigned) {
    unsigned slot = detail::signSlot(s.character);
    while (t.character[slot] != 0) slot = (slot + 1) % detail::kSignSlots;
    t.character[slot] = s.character;
    t.sign[slot] = s.sign;
  }
  return t;
}

}  // namespace

namespace detail {
const SignTable kSignTable = makeSignTable();
}  // namespace detail

}  // namespace quorvel
