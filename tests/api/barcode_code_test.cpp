// SPDX-License-Identifier: MIT
// The customer barcode code string handed back by yubar00.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorvel.h"

namespace {

// Checks the string that yubar00 writes into the caller's buffer: 20 code characters and a check
// character, or an empty string when the call fails. A table drives the encoding cases, and a
// separate test recomputes the check sum so that it does not rest on the table. The length of the
// string already in the buffer counts as its capacity, so the tests fill a buffer before the call.
// They then look at the bytes behind the result for stray writes.
struct CodeCase {
  const char *address;
  const char *code;  // "" when the call must fail
};

// A letter takes two code characters: a, b or c for A-J, K-T and U-Z, then a digit, so K is b0 and
// Z is c5. The filler d makes up the 20. In ABCDEFGHIJk ten letters already fill the 20 places, so
// the k is dropped and does not make the call fail.
const CodeCase kCodeCases[] = {
    {"263-0023", "263-0023dddddddddddde"},
    {"2630023-3-1-1", "2630023-3-1-1ddddddd3"},
    {"0600906-1-1-E", "0600906-1-1-a4dddddd0"},
    {"K", "b0dddddddddddddddddd2"},
    {"U", "c0dddddddddddddddddd1"},
    {"-", "-ddddddddddddddddddd9"},
    {"", "dddddddddddddddddddd5"},
    {"4686958", "4686958ddddddddddddd0"},
    {"100-0001", "100-0001dddddddddddd-"},
    {"0620020-3-2-4-5", "0620020-3-2-4-5dddddh"},
    {"12345678901234567890", "123456789012345678905"},
    {"1230001-13-1-1-A1205", "1230001-13-1-1-a01209"},
    {"1234567890123456789Z", "1234567890123456789ca"},
    {"ZZZZZZZZZZ", "c5c5c5c5c5c5c5c5c5c5-"},
    {"ABCDEFGHIJKLMNOPQRS", "a0a1a2a3a4a5a6a7a8a9f"},
    {"ABCDEFGHIJk", "a0a1a2a3a4a5a6a7a8a9f"},
    {"J", "a9ddddddddddddddddddc"},
    {"T", "b9ddddddddddddddddddb"},
    {"123456789012345678901", ""},
    {"263-0o23", ""},
    {"263-0023 ", ""},
    {"263-0023\x82\xA0", ""},
    {"263@0023", ""},
    {"[", ""},
    // Neighbours of the accepted ranges, and code characters that no address may hold.
    {"263-0023/", ""},
    {"263:0023", ""},
    {"263.0023", ""},
    {"263,0023", ""},
    {"263-0023a", ""},
    {"d", ""},
    {"263-0023\xFF", ""},
};

void PrintTo(const CodeCase &c, std::ostream *os) { *os << '"' << c.address << '"'; }

class CodeString : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeString, MatchesWorkedExampleInBufferOf22Spaces) {
  const CodeCase &c = GetParam();
  char buffer[23];
  std::memset(buffer, ' ', 22);
  buffer[22] = '\0';
  char *result = yubar00(c.address, buffer);
  EXPECT_EQ(result, buffer);
  EXPECT_STREQ(buffer, c.code) << "address \"" << c.address << "\"";
  if (c.code[0] == '\0') {
    // A failure writes only the leading zero byte.
    EXPECT_EQ(std::string(buffer + 1, 21), std::string(21, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, CodeString, ::testing::ValuesIn(kCodeCases));

// Check value of a code character: 0 to 9 for digits, 10 for the hyphen, 11 to 18 for a to h.
// Other characters give a meaningless number, so pass only a finished code.
int valueOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == '-') return 10;
  return 11 + (c - 'a');
}

// For the empty address, 20 fillers of 14 make 280; the check character 5 brings that to 285,
// which is 15 times 19.
TEST(CodeString, CheckCharacterMakesTheTotalAMultipleOf19) {
  const char *addresses[] = {"", "1", "99", "263-0023", "ABCDE", "QRSTUVWXYZ", "0-0-0-0-0-0-0-0-0-0",
                             "1234567890ABCDEFGHIJ", "KLMNOPQRST", "9-9-9-9-9", "Z1Y2X3W4V5"};
  for (const char *address : addresses) {
    char buffer[32] = "                              ";
    // Must stop the test here: after a failed call the loop below would add up leftover spaces.
    ASSERT_EQ(std::strlen(yubar00(address, buffer)), 21u) << address;
    int total = 0;
    for (int i = 0; i < 21; ++i) total += valueOf(buffer[i]);
    EXPECT_EQ(total % 19, 0) << address;
    char again[32] = "                              ";
    EXPECT_STREQ(yubar00(address, again), buffer) << "same address, same code";
  }
}

struct BufferCase {
  size_t spaces;
  bool succeeds;
};

void PrintTo(const BufferCase &c, std::ostream *os) { *os << c.spaces << " spaces"; }

class CallerBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(CallerBuffer, MustHoldAStringLongerThan21Characters) {
  const BufferCase &c = GetParam();
  std::string buffer(c.spaces, ' ');
  buffer.push_back('\0');
  buffer.append("XYZ");  // beyond the caller's terminator: never touched
  yubar00("263-0023", &buffer[0]);
  if (c.succeeds) {
    // The code and its terminator take 22 bytes. With 25 spaces, three old spaces and the old
    // terminator must remain behind them.
    EXPECT_EQ(buffer.substr(0, 22), std::string("263-0023dddddddddddde") + '\0');
    EXPECT_EQ(buffer.substr(22), std::string(c.spaces - 22, ' ') + '\0' + "XYZ");
  } else {
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer.substr(1), std::string(c.spaces - 1, ' ') + '\0' + "XYZ");
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, CallerBuffer,
                         ::testing::Values(BufferCase{1, false}, BufferCase{20, false},
                                           BufferCase{21, false}, BufferCase{22, true},
                                           BufferCase{25, true}, BufferCase{64, true}));

TEST(CallerBuffer, KeepsCharactersBeyondTheCodeAndItsOldTerminator) {
  char buffer[26] = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  yubar00("U", buffer);
  EXPECT_STREQ(buffer, "c0dddddddddddddddddd1");
  // The result ends at index 21, so w at index 22 is the first character kept.
  EXPECT_EQ(std::string(buffer + 22, 4), std::string("wxy") + '\0');
}

TEST(CallerBuffer, TooLongAddressAndTooShortBufferBothGiveTheEmptyString) {
  // This buffer is long enough, so only the address can fail; the one below is one character too
  // short for a valid address.
  char longBuffer[40] = ".......................................";
  char shortBuffer[22] = ".....................";
  EXPECT_STREQ(yubar00("123456789012345678901", longBuffer), "");
  EXPECT_STREQ(yubar00("263-0023", shortBuffer), "");
}

TEST(CodeStringNullPointers, NullBufferGivesNullAndNullAddressTheEmptyString) {
  EXPECT_EQ(yubar00("263-0023", nullptr), nullptr);
  EXPECT_EQ(yubar00(nullptr, nullptr), nullptr);
  char buffer[23] = "                      ";
  EXPECT_EQ(yubar00(nullptr, buffer), buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
