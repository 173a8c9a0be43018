// SPDX-License-Identifier: MIT
// Reading address text in place: UTF-8 by the well-formed byte sequences of the Unicode
// standard, and code page 932 exactly as the system's own converter reads it.
#include <gtest/gtest.h>

#include <string>

#include "barcode/address_text.h"
#include "code_page_932.h"

namespace {

using quorvel::readTextCharacter;
using quorvel::TextEncoding;

struct Utf8Case {
  const char *bytes;
  long value;  // -1: not a character
  int length;
};

TEST(AddressText, Utf8IsReadByItsWellFormedSequences) {
  const Utf8Case cases[] = {
      {"A", 'A', 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE7\xB7\x91", 0x7DD1, 3},  // 緑
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", -1, -1},              // a continuation byte alone
      {"\xC0\xAF", -1, -1},          // overlong '/'
      {"\xC1\xBF", -1, -1},
      {"\xE0\x9F\xBF", -1, -1},      // overlong
      {"\xED\xA0\x80", -1, -1},      // a surrogate
      {"\xF0\x8F\xBF\xBF", -1, -1},  // overlong
      {"\xF4\x90\x80\x80", -1, -1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", -1, -1},
      {"\xFF", -1, -1},
      {"\xE7\xB7", -1, -1},          // cut by the terminator
      {"\xE7\x41\x91", -1, -1},      // an ASCII byte inside a sequence
  };
  for (const Utf8Case &c : cases) {
    const quorvel::TextCharacter read = readTextCharacter(TextEncoding::utf8, c.bytes);
    EXPECT_EQ(read.length, c.length) << testing::PrintToString(c.bytes);
    if (c.length > 0) EXPECT_EQ(static_cast<long>(read.value), c.value) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(readTextCharacter(TextEncoding::utf8, "").length, 0);
  EXPECT_TRUE(quorvel::isValidText(TextEncoding::utf8, "〒263-0023 千葉県"));
  EXPECT_FALSE(quorvel::isValidText(TextEncoding::utf8, "千葉県\xE7\xB7"));
}

// Every single byte and every lead and trail byte pair: a character for the library
// exactly when it is one for the system, and the same character where the library names
// it (characters the address rules never look at keep their code instead).  The one
// exception is the byte 0x80, which Windows turns into the control character U+0080 and
// glibc leaves undefined: no address holds it, so the library refuses it on both platforms.
TEST(AddressText, CodePage932MatchesTheSystemConverter) {
  int checked = 0, named = 0;
  EXPECT_EQ(readTextCharacter(TextEncoding::cp932, "\x80").length, -1);
  auto compare = [&](const std::string &bytes) {
    if (bytes == "\x80") return;
    const long system = testing_support::codePage932Character(bytes);
    const quorvel::TextCharacter own = readTextCharacter(TextEncoding::cp932, bytes.c_str());
    const bool ownIsCharacter = own.length == static_cast<int>(bytes.size());
    EXPECT_EQ(ownIsCharacter, system >= 0)
        << "bytes " << testing::PrintToString(bytes) << ": library length " << own.length
        << ", system " << system;
    if (ownIsCharacter && system >= 0 && own.value < quorvel::kUnmappedCharacter) {
      EXPECT_EQ(static_cast<long>(own.value), system) << testing::PrintToString(bytes);
      ++named;
    }
    ++checked;
  };
  for (int b = 1; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (!lead) compare(std::string(1, static_cast<char>(b)));
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 1; trail < 256; ++trail)
      compare(std::string{static_cast<char>(lead), static_cast<char>(trail)});
  }
  EXPECT_GT(checked, 15000);
  EXPECT_GT(named, 400);
  // A lead byte before the terminator is a cut character.
  EXPECT_EQ(readTextCharacter(TextEncoding::cp932, "\x90").length, -1);
}

}  // namespace
