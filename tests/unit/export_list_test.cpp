// SPDX-License-Identifier: MIT
// The export definitions for both platforms name the same functions in ordinal order: the
// first thirteen in alphabetical order, and the later ones, each given the next ordinal, in
// alphabetical order among themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// In ordinal order, from 1.
const std::vector<std::string> kExports = {
    "barcode01",    "createdc01",  "overlaybmp",   "overlaycircle", "overlayline",
    "overlaypie",   "overlayrect", "overlayrrect", "overlaytext",   "overlaytextu",
    "startdoc01",   "yubar00",     "yubar01",
    "barcode02",    "overlaybmp02", "yubar02"};
constexpr size_t kFirstExports = 13;

std::string readSource(const std::string &relative) {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ExportList, FirstThirteenAndLaterOnesAreEachAlphabetical) {
  ASSERT_GE(kExports.size(), kFirstExports);
  EXPECT_TRUE(std::is_sorted(kExports.begin(), kExports.begin() + kFirstExports));
  EXPECT_TRUE(std::is_sorted(kExports.begin() + kFirstExports, kExports.end()));
  EXPECT_EQ(std::set<std::string>(kExports.begin(), kExports.end()).size(), kExports.size());
}

TEST(ExportList, DefFileGivesEachNameItsOrdinal) {
  std::string def = readSource("src/frame/quorvel.def");
  ASSERT_FALSE(def.empty());
  std::regex entry(R"(^\s+([A-Za-z0-9_]+)\s+@(\d+)\s*$)");
  std::vector<std::string> names;
  std::istringstream lines(def);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      names.push_back(m[1]);
      EXPECT_EQ(std::stoi(m[2]), static_cast<int>(names.size())) << m[1];
    }
  }
  EXPECT_EQ(names, kExports);
  EXPECT_NE(def.find("LIBRARY quorvel.dll"), std::string::npos);
}

TEST(ExportList, VersionScriptMakesOnlyTheseGlobal) {
  std::string map = readSource("src/frame/quorvel.map");
  ASSERT_FALSE(map.empty());
  size_t global = map.find("global:"), local = map.find("local:");
  ASSERT_NE(global, std::string::npos);
  ASSERT_NE(local, std::string::npos);
  std::istringstream section(map.substr(global + 7, local - global - 7));
  std::vector<std::string> names;
  for (std::string word; section >> word;) names.push_back(word.substr(0, word.find(';')));
  EXPECT_EQ(names, kExports);
  EXPECT_NE(map.find("local:\n    *;"), std::string::npos);
}
