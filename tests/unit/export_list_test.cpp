// SPDX-License-Identifier: MIT
// The export definitions for both platforms name the same thirteen functions, and the
// DLL's ordinals follow the alphabetical order of the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kExports = {
    "barcode01",    "createdc01",  "overlaybmp",   "overlaycircle", "overlayline",
    "overlaypie",   "overlayrect", "overlayrrect", "overlaytext",   "overlaytextu",
    "startdoc01",   "yubar00",     "yubar01"};

std::string readSource(const std::string &relative) {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ExportList, IsAlphabetical) {
  EXPECT_TRUE(std::is_sorted(kExports.begin(), kExports.end()));
  EXPECT_EQ(kExports.size(), 13u);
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
