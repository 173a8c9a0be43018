// SPDX-License-Identifier: MIT
// Customer barcode data from addresses through the exported functions, in UTF-8 and in
// code page 932: the manual's worked examples, the rules one by one, the postal code, the
// town area name, the results for bad input, and very long text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_examples.h"
#include "code_page_932.h"
#include "quorvel.h"

namespace {

using address_examples::Example;
using address_examples::kRuleCases;
using address_examples::RuleCase;

struct Made {
  int result;
  std::string data;
};

// One call, into a buffer filled with 'x' so that what the function writes is seen.
Made partB(const std::string &postal, const std::string &address, bool ansi = false) {
  char data[64];
  std::memset(data, 'x', sizeof data - 1);
  data[sizeof data - 1] = '\0';
  const int result = ansi ? yubardata01(postal.c_str(), address.c_str(), data, sizeof data)
                          : yubardata01u(postal.c_str(), address.c_str(), data, sizeof data);
  return {result, data};
}

Made fullAddress(const std::string &postal, const std::string &address, const std::string &town,
                 bool ansi = false) {
  char data[64];
  std::memset(data, 'x', sizeof data - 1);
  data[sizeof data - 1] = '\0';
  const int result =
      ansi ? yubardata02(postal.c_str(), address.c_str(), town.c_str(), data, sizeof data)
           : yubardata02u(postal.c_str(), address.c_str(), town.c_str(), data, sizeof data);
  return {result, data};
}

std::string ansi(const std::string &utf8) {
  const std::string converted = testing_support::utf8ToCodePage932(utf8);
  EXPECT_TRUE(utf8.empty() || !converted.empty()) << utf8 << " has no code page 932 form";
  return converted;
}

Made convert(const Example &e, bool inCodePage932) {
  const std::string postal = inCodePage932 ? ansi(e.postal) : e.postal;
  const std::string address = inCodePage932 ? ansi(e.address) : e.address;
  if (e.town)
    return fullAddress(postal, address, inCodePage932 ? ansi(e.town) : e.town, inCodePage932);
  return partB(postal, address, inCodePage932);
}

// The 21 characters that yubar00 makes of the data.
std::string codeString(const std::string &data) {
  char code[23];
  std::memset(code, ' ', 22);
  code[22] = '\0';
  return yubar00(data.c_str(), code);
}

void expectExample(const Example &e, const Made &made) {
  EXPECT_EQ(made.result, e.result);
  EXPECT_EQ(made.data, e.data ? e.data : "");
  if (e.code) EXPECT_EQ(codeString(made.data).substr(0, 20), e.code);
}

class WorkedExamples : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExamples, GiveTheManualsData) { expectExample(GetParam(), convert(GetParam(), false)); }

TEST_P(WorkedExamples, GiveTheSameDataFromCodePage932Text) {
  expectExample(GetParam(), convert(GetParam(), true));
}

INSTANTIATE_TEST_SUITE_P(Manual, WorkedExamples,
                         ::testing::ValuesIn(address_examples::kWorkedExamples),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WorkedExampleCheckCharacters, MatchTheManual) {
  // 霞が関 (the manual's own check) and 鎌ヶ谷 (an inspection read-out).
  EXPECT_EQ(codeString(partB("100-0013", "1丁目3番2号 郵便プラザ503室").data), "10000131-3-2-503dddd9");
  EXPECT_EQ(codeString(partB("273-0102", "東3丁目-20-5 郵便・A&bコーポB604号").data),
            "27301023-20-5a1604dd0");
}

class AddressRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AddressRules, GiveThisAddressNumber) {
  const Made made = partB("1000001", GetParam().address);
  EXPECT_EQ(made.result, 0);
  EXPECT_EQ(made.data, std::string("1000001") + GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(OneByOne, AddressRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every case whose text has a code page 932 form gives the same through the ANSI function.
TEST(AddressRulesInCodePage932, GiveTheSameAddressNumbers) {
  int checked = 0;
  for (const RuleCase &c : kRuleCases) {
    const std::string text = testing_support::utf8ToCodePage932(c.address);
    if (text.empty()) continue;
    const Made made = partB("1000001", text, true);
    EXPECT_EQ(made.result, 0) << c.name;
    EXPECT_EQ(made.data, std::string("1000001") + c.number) << c.name;
    ++checked;
  }
  EXPECT_GE(checked, 75);
}

struct CutCase {
  const char *address;
  const char *data;
  int lost;
};

TEST(AddressDataLength, TheNumberIsCutAfterThirteenPositions) {
  const CutCase cases[] = {
      {"1-2-3-4-5-678", "10000011-2-3-4-5-678", 0},
      {"1-2-3-4-5-6-7-8", "10000011-2-3-4-5-6-7", 2},
      // A letter whose control code takes position 20 keeps it; its digit is dropped by
      // the encoder.
      {"1234567890-1A", "10000011234567890-1A", 0},
      {"1234567890-12A", "10000011234567890-12", 1},
      {"1234567890A12", "10000011234567890A1", 1},
      {"12345678901AB3", "100000112345678901-3", 0},  // a run of letters is a hyphen
      {"ABCDEFGH", "1000001", -4},
  };
  for (const CutCase &c : cases) {
    const Made made = partB("1000001", c.address);
    EXPECT_EQ(made.result, c.lost) << c.address;
    EXPECT_EQ(made.data, c.lost < 0 ? "" : c.data) << c.address;
  }
  // The letter at position 20: CC1 there and no digit, as the manual's own example.
  EXPECT_EQ(codeString("10000011234567890-1A").substr(0, 20), "10000011234567890-1a");
}

struct PostalCase {
  const char *postal;
  bool valid;
};

TEST(AddressDataPostalCode, SevenDigitsWithOrWithoutTheHyphen) {
  const PostalCase cases[] = {
      {"2630023", true},       {"263-0023", true},        {"２６３００２３", true},
      {"２６３－００２３", true}, {"263−0023", true},       {"263‐0023", true},
      {"263ー0023", true},      {"263002", false},         {"26300234", false},
      {"263-002", false},       {"2630-023", false},       {"26-30023", false},
      {"263--0023", false},     {"263 0023", false},       {"A630023", false},
      {"263-OO23", false},      {"〒263-0023", false},      {"2630023 ", false},
      {"", false},              {"2630023\xFF", false},
  };
  for (const PostalCase &c : cases) {
    const Made made = partB(c.postal, "3-1-1");
    EXPECT_EQ(made.result, c.valid ? 0 : -2) << c.postal;
    EXPECT_EQ(made.data, c.valid ? "26300233-1-1" : "") << c.postal;
    const std::string inAnsi = testing_support::utf8ToCodePage932(c.postal);
    if (!inAnsi.empty()) EXPECT_EQ(partB(inAnsi, "3-1-1", true).result, c.valid ? 0 : -2) << c.postal;
  }
}

TEST(AddressDataTown, NameVariantsFindTheSameTown) {
  const char *const forms[][2] = {
      {"東京都千代田区霞が関1丁目3番2号", "霞ヶ関"},
      {"東京都千代田区霞ヶ関1丁目3番2号", "霞ケ関"},
      {"東京都千代田区霞ケ関1丁目3番2号", "霞が関"},
      {"東京都千代田区霞か\u3099関1丁目3番2号", "霞が関"},  // a combining voicing mark
      {"東京都千代田区霞ｹ関1丁目3番2号", "霞が関"},
  };
  for (const auto &form : forms)
    EXPECT_EQ(fullAddress("100-0013", form[0], form[1]).data, "10000131-3-2") << form[0];
  // Half-width katakana with their voicing marks, full-width ASCII.
  EXPECT_EQ(fullAddress("1000001", "ｶｽｶﾞﾊﾟｰｸ2-3", "カスガパーク").data, "10000012-3");
  EXPECT_EQ(fullAddress("1000001", "ABC町2-3", "ＡＢＣ町").data, "10000012-3");
  EXPECT_EQ(fullAddress("1000001", "カスカパーク2-3", "カスガパーク").result, -5);
}

TEST(AddressDataTown, TheCutComesAfterTheTownThatTheNumberFollows) {
  // A town named like its ward: the last name before the number.
  EXPECT_EQ(fullAddress("2600013", "千葉県千葉市中央区中央1丁目2-3", "中央").data, "26000131-2-3");
  // A building named after its town does not move the cut into the building's name.
  EXPECT_EQ(fullAddress("2630023", "千葉市稲毛区緑町3丁目1-1 緑町ハイツ101", "緑町").data,
            "26300233-1-1-101");
  EXPECT_EQ(fullAddress("2630023", "千葉市稲毛区緑町三丁目一番一号 緑町ハイツ101", "緑町").data,
            "26300233-1-1-101");
  // The postal code written before the address.
  EXPECT_EQ(fullAddress("263-0023",
                        "〒263-0023 千葉県千葉市稲毛区緑町3丁目1-1 グリーンハイツ101号室", "緑町")
                .data,
            "26300233-1-1-101");
  // Nothing after the town: the postal code alone.
  EXPECT_EQ(fullAddress("1000013", "東京都千代田区霞が関", "霞が関").data, "1000013");
}

TEST(AddressDataResults, ABufferThatIsMissingOrTooSmall) {
  EXPECT_EQ(yubardata01u("2630023", "3-1-1", nullptr, 32), -1);
  char data[13];
  std::memset(data, 'x', sizeof data);
  EXPECT_EQ(yubardata01u("2630023", "3-1-1", data, 0), -1);
  EXPECT_EQ(data[0], 'x') << "a buffer of no bytes is not written";
  // "26300233-1-1" and its terminator take 13 bytes.
  EXPECT_EQ(yubardata01u("2630023", "3-1-1", data, 13), 0);
  EXPECT_STREQ(data, "26300233-1-1");
  std::memset(data, 'x', sizeof data);
  EXPECT_EQ(yubardata01u("2630023", "3-1-1", data, 12), -1);
  EXPECT_EQ(data[0], '\0');
  EXPECT_EQ(data[1], 'x');
  char full[QUORVEL_ADDRESS_DATA_SIZE];
  EXPECT_EQ(yubardata02u("0640804", "南四条西29丁目1524-23 第2郵便ハウス501", "南四条西", full,
                         sizeof full),
            3);
  EXPECT_STREQ(full, "064080429-1524-23-2-");
}

struct FailureCase {
  const char *name;
  const char *postal;
  const char *address;
  bool full;         // the full-address form, with town
  const char *town;
  int result;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"null_postal_code", nullptr, "3-1-1", false, nullptr, -2},
    {"null_part_b", "2630023", nullptr, false, nullptr, -3},
    {"null_full_address", "2630023", nullptr, true, "緑町", -3},
    {"null_town", "2630023", "緑町3-1-1", true, nullptr, -3},
    {"postal_code_before_text", "26300", "\xFF", false, nullptr, -2},
    {"overlong_utf8", "2630023", "3-1-1\xC0\xAF", false, nullptr, -3},
    {"surrogate_in_utf8", "2630023", "3-1-1\xED\xA0\x80", false, nullptr, -3},
    {"cut_utf8", "2630023", "3-1-1\xE7\xB7", false, nullptr, -3},
    {"continuation_byte_alone", "2630023", "\x80" "3-1-1", false, nullptr, -3},
    {"invalid_text_beyond_the_cut", "2630023", "1-2-3-4-5-6-7-8-9\xFF", false, nullptr, -3},
    {"invalid_town", "2630023", "緑町3-1-1", true, "\xFF", -3},
    {"nothing_but_a_name", "2630023", "郵便ビル", false, nullptr, -4},
    {"nothing_but_deleted_signs", "2630023", "・&.", false, nullptr, -4},
    {"nothing_but_a_run_of_letters", "2630023", "ABC", false, nullptr, -4},
    {"nothing_after_the_town", "2630023", "緑町グリーンハイツ", true, "緑町", -4},
    {"town_not_in_the_address", "2630023", "千葉市稲毛区緑町3-1-1", true, "黒砂", -5},
    {"empty_town", "2630023", "緑町3-1-1", true, "", -5},
};

class AddressDataFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AddressDataFailures, GiveTheirResultAndAnEmptyString) {
  const FailureCase &c = GetParam();
  char data[32];
  std::memset(data, 'x', sizeof data);
  const int result = c.full ? yubardata02u(c.postal, c.address, c.town, data, sizeof data)
                            : yubardata01u(c.postal, c.address, data, sizeof data);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(data[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(BadInput, AddressDataFailures, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AddressDataResults, BlankPartBIsThePostalCodeAlone) {
  EXPECT_EQ(partB("100-8792", " \t　").data, "1008792");
  EXPECT_EQ(partB("100-8792", "").result, 0);
}

TEST(AddressDataResults, CodePage932TextThatIsNoText) {
  // A lead byte at the end, a lead byte before an ASCII control, an unassigned pair, 0xFF.
  for (const char *bytes : {"3-1-1\x81", "\x81\x1F" "3", "3-1\x85\x40", "3\xFF"})
    EXPECT_EQ(partB("2630023", bytes, true).result, -3) << testing::PrintToString(bytes);
  EXPECT_EQ(partB("2630023", "3\x81\x5C" "1", true).data, "26300233-1");  // ― between digits
}

// NUL-free strings of a megabyte: a clear result, the data bounded, no read past the end.
TEST(AddressDataLongText, AMegabyteOfText) {
  const size_t kMegabyte = 1 << 20;
  const Made digits = partB("1000001", std::string(kMegabyte, '1'));
  EXPECT_EQ(digits.result, static_cast<int>(kMegabyte) - 13);
  EXPECT_EQ(digits.data, "1000001" + std::string(13, '1'));

  std::string kanji;
  while (kanji.size() + 3 <= kMegabyte) kanji += "緑";
  EXPECT_EQ(partB("1000001", kanji).result, -4);
  EXPECT_EQ(fullAddress("1000001", kanji + "町5-6", "緑町").data, "10000015-6");
  EXPECT_EQ(fullAddress("1000001", "緑町5-6", kanji).result, -5);

  std::string mixed;
  while (mixed.size() < kMegabyte) mixed += "Ωж1ا二ไ-Ａ😀";  // each time 1 and a letter alone
  const Made many = partB("1000001", mixed);
  EXPECT_GT(many.result, 90000);
  EXPECT_EQ(many.data, "10000011A1A1A1A1");

  EXPECT_EQ(partB("1000001", std::string(kMegabyte, '\xE7')).result, -3);
  std::string fullWidthOnes;
  while (fullWidthOnes.size() < kMegabyte) fullWidthOnes += "\x82\x50";  // １
  EXPECT_EQ(partB("1000001", fullWidthOnes, true).result, static_cast<int>(kMegabyte / 2) - 13);
}

}  // namespace
