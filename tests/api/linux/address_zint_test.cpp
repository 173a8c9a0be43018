// SPDX-License-Identifier: MIT
// The data made from addresses, drawn by yubar01, has bar for bar the symbol that zint, an
// independent encoder, makes of the same data (its --dump output).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../barcode_test_helpers.h"
#include "address_examples.h"
#include "quorvel.h"
#include "linux/tool_run.h"

namespace {

using barcode_test::Picture;
using barcode_test::readPicture;
using barcode_test::testFile;

// L long, A ascender, D descender, T timing bar, from the start code to the stop code.
std::string barsOfPicture(const Picture &p) {
  std::string bars;
  for (int position = 0; position < 72; ++position) {
    const bool upper = p.black(4 * position, 16), middle = p.black(4 * position, 12),
               lower = p.black(4 * position, 8);
    if (middle) bars += upper && lower ? 'L' : upper ? 'A' : lower ? 'D' : 'T';
  }
  return bars;
}

// zint's dump: one line of hexadecimal bytes per band (upper, middle, lower), one bit per
// module, the bars on every other module.  Empty when zint refuses the data.
std::string barsOfZint(const std::string &data) {
  const std::string command =
      "zint -b JAPANPOST --dump -d " + testing_support::shellQuote(data) + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (pclose(pipe) != 0) return "";
  std::vector<std::string> bands;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream bytes(line);
    std::string bits;
    for (std::string hex; bytes >> hex;)
      for (int bit = 7; bit >= 0; --bit) bits += ((std::stoul(hex, nullptr, 16) >> bit) & 1) ? '1' : '0';
    bands.push_back(bits);
  }
  if (bands.size() != 3) return "";
  std::string bars;
  for (size_t m = 0; m < bands[1].size(); m += 2) {
    if (bands[1][m] != '1') continue;
    const bool upper = bands[0][m] == '1', lower = bands[2][m] == '1';
    bars += upper && lower ? 'L' : upper ? 'A' : lower ? 'D' : 'T';
  }
  return bars;
}

std::string dataOf(const char *postal, const char *address, const char *town) {
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  const int result = town ? yubardata02u(postal, address, town, data, sizeof data)
                          : yubardata01u(postal, address, data, sizeof data);
  return result >= 0 ? data : "";
}

TEST(AddressDataBars, MatchZintForTheManualsExamples) {
  ASSERT_EQ(system("zint --version >/dev/null 2>&1"), 0) << "zint is not installed";
  std::vector<std::string> refused;
  for (const address_examples::Example &e : address_examples::kWorkedExamples) {
    const std::string data = dataOf(e.postal, e.address, e.town);
    ASSERT_FALSE(data.empty()) << e.name;
    const std::string path = testFile(std::string("-") + e.name);
    ASSERT_EQ(yubar01(data.c_str(), path.c_str()), 0) << e.name;
    const std::string zint = barsOfZint(data);
    if (zint.empty()) {
      refused.push_back(e.name);
      continue;
    }
    EXPECT_EQ(barsOfPicture(readPicture(path)), zint) << e.name << ": " << data;
  }
  // zint refuses data whose last letter only has room for its control code; the manual
  // prints that control code, as yubar00 does (checked with the worked examples).
  EXPECT_EQ(refused, std::vector<std::string>{"hyphens_beside_letters"});
}

TEST(AddressDataBars, MatchZintForEveryRuleCase) {
  for (const address_examples::RuleCase &c : address_examples::kRuleCases) {
    const std::string data = dataOf("1000001", c.address, nullptr);
    const std::string path = testFile(std::string("-") + c.name);
    ASSERT_EQ(yubar01(data.c_str(), path.c_str()), 0) << c.name;
    EXPECT_EQ(barsOfPicture(readPicture(path)), barsOfZint(data)) << c.name << ": " << data;
  }
}

}  // namespace
