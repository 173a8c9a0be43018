// SPDX-License-Identifier: MIT
// quorvel address, and code and yubin with --postal and --address, run as a user would:
// the data alone on standard output, what was cut or refused on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../barcode_test_helpers.h"
#include "code_page_932.h"
#include "linux/tool_run.h"
#include "postal_list_sample.h"
#include "quorvel.h"
#include "test_files.h"

namespace {

using testing_support::runTool;
using testing_support::shellQuote;
using testing_support::ToolRun;

// The sample list as published: code page 932.  One file per test process, since ctest
// runs the tests of this program in processes of their own at the same time.
std::string sampleList() {
  static const std::string path = [] {
    const std::string p =
        testing_support::outputPath("KEN_ALL-sample-" + std::to_string(getpid()) + ".CSV");
    const std::string text = testing_support::utf8ToCodePage932(postal_list_sample::list());
    testing_support::writeFile(p, std::vector<unsigned char>(text.begin(), text.end()));
    return p;
  }();
  return path;
}

// The tool with LIST in the arguments standing for the sample list.
ToolRun runWithList(std::string arguments) {
  const size_t list = arguments.find("LIST");
  if (list != std::string::npos) arguments.replace(list, 4, shellQuote(sampleList()));
  return runTool(arguments);
}

struct Made {
  const char *arguments;
  const char *data;
  const char *err;  // the whole of standard error
};

void PrintTo(const Made &c, std::ostream *os) { *os << c.arguments; }

class ToolAddress : public ::testing::TestWithParam<Made> {};

TEST_P(ToolAddress, PrintsTheDataAlone) {
  const ToolRun r = runWithList(GetParam().arguments);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(GetParam().data) + "\n");
  EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ToolAddress,
    ::testing::Values(
        Made{"address 263-0023 '3丁目1-1 グリーンハイツ101号室'", "26300233-1-1-101", ""},
        Made{"address ２６３００２３ '３丁目１－１'", "26300233-1-1", ""},
        Made{"address 2630023 '千葉県千葉市稲毛区緑町3丁目1-1' --town 緑町", "26300233-1-1", ""},
        Made{"address 1000013 '東京都千代田区霞ヶ関1丁目3番2号 郵便プラザ503室' --postal-list LIST",
             "10000131-3-2-503", ""},
        Made{"address 060-0906 '北海道札幌市東区北六条東4丁目 郵便センター6号館' --postal-list=LIST",
             "06009064-6", ""},
        Made{"address 1000301 '東京都利島村248' --postal-list LIST", "1000301248", ""},
        Made{"address 0640804 '29丁目1524-23 第2郵便ハウス501'", "064080429-1524-23-2-",
             "quorvel address: the address number is cut: its last 3 characters did not fit in "
             "the barcode's 20 positions\n"},
        Made{"code --postal 263-0023 --address '3丁目1-1 グリーンハイツ101号室'",
             "26300233-1-1-101dddd5", ""},
        Made{"code --postal 2630023 --address '千葉市稲毛区緑町3-1-1' --town 緑町",
             "26300233-1-1ddddddddh", ""},
        // Full-width forms of raw data count as ASCII.
        Made{"code ２６３００２３３－１－１", "26300233-1-1ddddddddh", ""},
        // Nothing after the town area name: the postal code alone, with a word about it.
        Made{"address 2630023 '千葉県千葉市稲毛区緑町' --town 緑町", "2630023",
             "quorvel address: note: nothing follows the town area name, so the data is the "
             "postal code alone\n"}),
    [](const auto &info) { return std::to_string(info.index); });

struct Refused {
  const char *arguments;
  int status;
  const char *message;  // a part of standard error
};

void PrintTo(const Refused &c, std::ostream *os) { *os << c.arguments; }

class ToolAddressRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(ToolAddressRefuses, WithAMessageAndNoData) {
  const ToolRun r = runWithList(GetParam().arguments);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ToolAddressRefuses,
    ::testing::Values(
        Refused{"address 263002 3-1-1", 1, "postal code '263002' is not 7 digits"},
        Refused{"address 26300234 3-1-1", 1, "is not 7 digits"},
        Refused{"address 263-00a3 3-1-1", 1, "is not 7 digits"},
        Refused{"address 2630023 ''", 1, "the address is empty"},
        // Blanks alone are no address either; the hint shows the postal code as data.
        Refused{"address 263-0023 ' 　\t'", 1,
                "the address is empty (for the postal code alone, as for a large-business code, "
                "use 'quorvel code 2630023')"},
        Refused{"yubin --postal 2630023 --address ' ' x.bmp", 1, "the address is empty"},
        Refused{"address 2630023 '郵便ビル'", 1, "nothing in the address belongs in the barcode data"},
        Refused{"address 2630023 \"$(printf '3-1-\\377')\"", 1, "the address is not valid UTF-8"},
        Refused{"address 2630023 '千葉市緑町3-1-1' --town 黒砂", 1,
                "the town area name '黒砂' is not in the address"},
        Refused{"address 1000000 '東京都千代田区大手町1-1' --postal-list LIST", 1,
                "postal code 1000000 is a representative code"},
        Refused{"address 0600906 '札幌市東区北六条東8丁目 郵便センター10号館' --postal-list LIST", 1,
                "postal code 0600906 covers 北六条東 1-7丁目; the address is in 8丁目"},
        Refused{"address 2630024 '千葉市稲毛区緑町3-1-1' --postal-list LIST", 1,
                "postal code 2630024 is not in the postal-code list"},
        Refused{"address 2630023 '千葉市稲毛区黒砂3-1-1' --postal-list LIST", 1,
                "the address does not hold the town area of postal code 2630023 (緑町)"},
        Refused{"address 2630023 '緑町3-1-1' --postal-list /nonexistent/KEN_ALL.CSV", 1,
                "cannot open '/nonexistent/KEN_ALL.CSV'"},
        Refused{"address 2630023 x --town a --postal-list b", 2,
                "--town and --postal-list cannot go together"},
        Refused{"address 2630023", 2, "expected POSTAL and ADDRESS"},
        Refused{"code --postal 2630023", 2, "expected a postal code and an address"},
        Refused{"code 2630023 --postal 2630023 --address 1", 2, "not both"},
        Refused{"code --town 緑町 2630023", 2, "--town and --postal-list go with --postal and --address"},
        Refused{"code ''", 1, "the data is empty"},
        // Lengths and positions in characters, not bytes.
        Refused{"code 千葉県千葉市稲毛区緑町3丁目1-1", 1,
                "character '千' at position 1 is not accepted (use 0-9, '-' and A-Z); for a written "
                "address use 'quorvel address'"},
        Refused{"code 千葉県千葉市稲毛区緑町3丁目1-1-2-3-4-5-6", 1,
                "the data is too long: 27 characters, at most 20"},
        Refused{"yubin 2630023-3-1-1ビル x.bmp", 1, "character 'ビ' at position 14"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ToolAddressList, AMalformedListIsReportedWithItsLine) {
  const std::string path = testing_support::outputPath("KEN_ALL-broken.CSV");
  const std::string text = testing_support::utf8ToCodePage932(
      postal_list_sample::list() + "\"12103\",\"263  \",\"2630099\",\"ｶﾅ\"\r\n");
  testing_support::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
  const ToolRun r = runTool("address 2630023 '千葉市稲毛区緑町3-1-1' --postal-list " + shellQuote(path));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("line 10: 4 columns, where a postal-code list row has 15"), std::string::npos)
      << r.err;
}

TEST(ToolAddressYubin, WritesTheBarcodeOfTheDataMadeFromTheAddress) {
  const std::string byTool = barcode_test::testFile("-tool");
  const std::string byLibrary = barcode_test::testFile("-library");
  const ToolRun r = runTool("yubin --postal 263-0023 --address '3丁目1-1 グリーンハイツ101号室' " +
                            shellQuote(byTool));
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(yubar01("26300233-1-1-101", byLibrary.c_str()), 0);
  EXPECT_EQ(testing_support::readFile(byTool), testing_support::readFile(byLibrary));
}

// Data with a hyphen after the third or the seventh postal digit is encoded as given, with
// a note that shows the data as it should be written.
TEST(ToolAddressCode, KeepsHyphensAroundThePostalDigitsButSaysSo) {
  struct Case {
    const char *data, *code, *note;
  } const cases[] = {
      {"263-0023-3-1-1", "263-0023-3-1-1dddddd7",
       "'263-0023-3-1-1' has a hyphen in the postal code; the barcode data is the 7 digits "
       "followed directly by the address number (26300233-1-1)"},
      {"2630023-3-1-1", "2630023-3-1-1ddddddd3",
       "'2630023-3-1-1' has a hyphen between the postal code and the address number; the barcode "
       "data is the 7 digits followed directly by the address number (26300233-1-1)"},
      {"263-0023", "263-0023dddddddddddde", "(2630023)"},
  };
  for (const Case &c : cases) {
    const ToolRun r = runTool(std::string("code ") + c.data);
    EXPECT_EQ(r.status, 0) << c.data;
    EXPECT_EQ(r.out, std::string(c.code) + "\n");
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
  }
  // Data written as it should be gets no note.
  for (const char *data : {"26300233-1-1", "2630023", "06009061-1-E", "1008792"}) {
    const ToolRun r = runTool(std::string("code ") + data);
    EXPECT_EQ(r.status, 0) << data;
    EXPECT_EQ(r.err, "") << data;
  }
}

}  // namespace
