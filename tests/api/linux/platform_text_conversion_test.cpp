// SPDX-License-Identifier: MIT
// Code-page conversion of the Linux layer: MultiByteToWideChar and lstrlenW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_trace.h"
#include "quorvel_platform.h"

namespace {

// Converts in the usual two steps: a first call without a buffer asks for the count, a second one
// fills exactly that many units. A refused conversion gives a marker text, so it shows up as a
// mismatch.
std::u16string convert(UINT codePage, DWORD flags, const std::string &bytes, int length) {
  int n = MultiByteToWideChar(codePage, flags, bytes.c_str(), length, nullptr, 0);
  if (n <= 0) return u"<failed>";
  // The four extra units hold a pattern, and the first of them reveals a write beyond the count.
  // The buffer is told to have only n units.
  std::vector<WCHAR> out(static_cast<size_t>(n) + 4, 0x7777);
  int written = MultiByteToWideChar(codePage, flags, bytes.c_str(), length, out.data(), n);
  EXPECT_EQ(written, n);
  EXPECT_EQ(out[static_cast<size_t>(n)], 0x7777) << "wrote past the count it answered";
  return std::u16string(out.begin(), out.begin() + n);
}

struct ConversionCase {
  const char *what;
  UINT codePage;
  // A std::string, so that a case can contain a zero byte.
  std::string bytes;
  int length;  // -1: zero-terminated
  std::u16string expected;
};

// Malformed UTF-8 shows how many replacement characters are due: the cut sequence E3 81 gives one
// for both bytes, while the overlong C0 AF gives one for each byte. With length -1 the terminator
// is converted and counted too.
TEST(TextConversion, DecodesEachCodePageAsWindowsDoes) {
  const ConversionCase cases[] = {
      {"UTF-8 with the terminator counted", CP_UTF8, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86" "abcd",
       -1, std::u16string(u"あいうabcd") + u'\0'},
      {"empty text is its terminator", CP_UTF8, "", -1, std::u16string(1, u'\0')},
      {"explicit length stops short", CP_UTF8, "abc", 2, u"ab"},
      {"explicit length takes zeros", CP_UTF8, std::string("a\0b", 3), 3,
       std::u16string(u"a") + u'\0' + u"b"},
      {"beyond the BMP as a surrogate pair", CP_UTF8, "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
      {"stray byte", CP_UTF8, "a\xFF" "b", 3, u"a\uFFFDb"},
      {"cut sequence", CP_UTF8, "\xE3\x81" "z", 3, u"\uFFFDz"},
      {"overlong slash", CP_UTF8, "\xC0\xAF", 2, u"\uFFFD\uFFFD"},
      {"encoded surrogate", CP_UTF8, "\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", CP_UTF8, "\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"Shift-JIS kana and ASCII", 932, "\x82\xA0" "abc", 5, u"あabc"},
      {"Shift-JIS half-width kana, backslash", 932, "\xB1\x5C", 2, u"\uFF71\\"},
      {"Shift-JIS NEC row (Windows extension)", 932, "\x87\x40", 2, u"\u2460"},
      {"Shift-JIS lead byte at the end", 932, "a\x82", 2, u"a\u30FB"},
      {"ANSI code page is Windows-1252", CP_ACP, "\x80\x93\xE9", 3, u"\u20AC\u201C\u00E9"},
  };
  for (const ConversionCase &c : cases)
    EXPECT_EQ(convert(c.codePage, 0, c.bytes, c.length), c.expected) << c.what;
}

TEST(TextConversion, SizeQueryThenConversionGiveTheOverlayCounts) {
  // Three three-byte characters and four one-byte characters: 13 bytes.
  const char *text = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86" "abcd";
  // Seven characters and the terminator make 8 units.
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 8);
  std::vector<WCHAR> block(9, 0);
  // The answer is the number of units written, not the 9 the buffer could take.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, block.data(), 9), 8);
  // lstrlenW leaves out the terminator, so it is one less than the conversion's count.
  EXPECT_EQ(lstrlenW(block.data()), 7);
  EXPECT_EQ(block[0], 0x3042);
  EXPECT_EQ(block[7], 0);
}

TEST(TextConversion, RefusesWhatItCannotDo) {
  const char *text = "abc";
  std::vector<WCHAR> out(8, 0x7777);
  // Four units are needed with the terminator. A buffer of three is a failure, not a shortened
  // result.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), 3), 0) << "too small";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 0, out.data(), 8), 0) << "empty input";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, out.data(), 8), 0) << "null input";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), -1), 0) << "negative size";
  EXPECT_EQ(MultiByteToWideChar(12345, 0, text, -1, out.data(), 8), 0) << "unknown code page";
  // Strict conversion refuses malformed input but takes good input.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, out.data(), 8), 0);
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x82", 2, out.data(), 8), 0);
  // The two bytes C3 A9 are one valid character, so the strict flag does not get in the way.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA9", 2, out.data(), 8), 1);
  EXPECT_EQ(out[0], 0x00E9);
}

TEST(TextConversion, LengthCountsCodeUnitsBeforeTheFirstZero) {
  const WCHAR text[] = {0x3042, 0xD83D, 0xDE00, 'a', 0, 'b', 0};
  // The surrogate pair D83D DE00 counts as two units, and the 'b' after the first zero is not
  // reached.
  EXPECT_EQ(lstrlenW(text), 4);
  EXPECT_EQ(lstrlenW(text + 4), 0);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(TextConversion, CallsAreTraced) {
  testing_support::CallTraceOn trace;
  MultiByteToWideChar(CP_UTF8, 0, "\xE3\x81\x82z", -1, nullptr, 0);
  // Starts as zeros because the conversion below has an explicit length and so writes no
  // terminator. lstrlenW needs one to stop at.
  WCHAR out[4] = {};
  MultiByteToWideChar(932, 0, "\x82\xA0", 2, out, 4);
  lstrlenW(out);
  lstrlenW(nullptr);
  // Input bytes are spelled out, but an output buffer is only "ptr" or "null", so the text does
  // not depend on addresses.
  EXPECT_EQ(std::string(GetCallTrace()),
            "MultiByteToWideChar 65001 0 \"\\xE3\\x81\\x82z\" -1 null 0\n"
            "MultiByteToWideChar 932 0 \"\\x82\\xA0\" 2 ptr 4\n"
            "lstrlenW ptr\n"
            "lstrlenW null\n");
}

}  // namespace
