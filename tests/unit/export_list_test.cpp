// SPDX-License-Identifier: MIT
// src/frame/quorvel.def is the one list of the exports: the first thirteen keep their
// names and ordinals for good, later ones are numbered on in alphabetical order, and what
// the build derives from it (the Linux version script, the tests' table) says the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quorvel_export_list.h"

namespace {

// Callers bind to these ordinals: they never change.
const std::vector<std::string> kFirstThirteen = {
    "barcode01",   "createdc01",  "overlaybmp", "overlaycircle", "overlayline",
    "overlaypie",  "overlayrect", "overlayrrect", "overlaytext", "overlaytextu",
    "startdoc01",  "yubar00",     "yubar01"};

// A file that cannot be opened gives empty text and no error here; the tests then fail on the
// entries or names they do not find.
std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DefEntry {
  std::string name;
  int ordinal;
};

// The .def file read on its own, line by line, in the order written.
std::vector<DefEntry> readDef() {
  std::vector<DefEntry> entries;
  std::istringstream lines(readText(std::string(QUORVEL_SOURCE_DIR) + "/src/frame/quorvel.def"));
  // An entry is an indented name, then @ and its ordinal, with nothing but white space after it.
  // Other lines, such as the LIBRARY line, are passed over. An entry in the middle of the list
  // with more text behind its ordinal would be passed over too, and shows up as a gap in the
  // numbering.
  const std::regex entry(R"(^\s+([A-Za-z0-9_]+)\s+@(\d+)\s*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // The matches point into line, so their text is copied into the entry before the next line is
    // read.
    if (std::regex_match(line, m, entry)) entries.push_back({m[1], std::stoi(m[2])});
  }
  return entries;
}

TEST(ExportList, OrdinalsRunFromOneAndTheFirstThirteenNeverChange) {
  const std::vector<DefEntry> def = readDef();
  // This has to stop the test on failure, since the loop over the first thirteen indexes def
  // without a check of its own.
  ASSERT_GE(def.size(), kFirstThirteen.size());
  // Comparing each ordinal with its position rules out gaps, repeats and entries written out of
  // order.
  for (size_t i = 0; i < def.size(); ++i) EXPECT_EQ(def[i].ordinal, static_cast<int>(i + 1)) << def[i].name;
  for (size_t i = 0; i < kFirstThirteen.size(); ++i) EXPECT_EQ(def[i].name, kFirstThirteen[i]);
  std::vector<std::string> later;
  for (size_t i = kFirstThirteen.size(); i < def.size(); ++i) later.push_back(def[i].name);
  // The order is by character code, so capitals come before small letters. Equal neighbours count
  // as sorted, which is why repeated names are looked for separately below.
  EXPECT_TRUE(std::is_sorted(later.begin(), later.end())) << "later exports go in alphabetical order";
  std::set<std::string> distinct;
  for (const DefEntry &e : def) EXPECT_TRUE(distinct.insert(e.name).second) << e.name << " twice";
  EXPECT_NE(readText(std::string(QUORVEL_SOURCE_DIR) + "/src/frame/quorvel.def").find("LIBRARY quorvel.dll"),
            std::string::npos);
}

TEST(ExportList, TheTestsTableIsTheDefFile) {
  const std::vector<DefEntry> def = readDef();
  const auto &table = quorvel_exports::kLibrary;
  // Equal sizes are needed before the loop, which uses one index for both lists.
  ASSERT_EQ(std::size(table), def.size());
  for (size_t i = 0; i < def.size(); ++i) {
    EXPECT_EQ(table[i].name, def[i].name);
    EXPECT_EQ(table[i].ordinal, def[i].ordinal);
  }
}

TEST(ExportList, EachExportIsDeclaredInThePublicHeaderWithItsArguments) {
  const std::string header = readText(std::string(QUORVEL_SOURCE_DIR) + "/include/quorvel.h");
  for (const auto &e : quorvel_exports::kLibrary) {
    SCOPED_TRACE(e.name);
    // The bracket belongs to the search: without it, overlaytext would also be found in
    // overlaytextu.
    const size_t at = header.find(std::string("QUORVEL_CALL ") + e.name + "(");
    ASSERT_NE(at, std::string::npos);
    // The text stops at the first closing bracket, so a parameter with brackets of its own would
    // cut the list short.
    const std::string arguments = header.substr(at, header.find(')', at) - at);
    // Arguments are counted as commas plus one: three commas make four arguments, and a list
    // without a comma counts as one.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), ',') + 1, e.argumentCount);
  }
}

// The names a version script makes global, in its order.
std::vector<std::string> globalNames(const std::string &script) {
  const size_t global = script.find("global:"), local = script.find("local:");
  std::vector<std::string> names;
  // A script without both markers gives no names, which then differs from the expected list.
  if (global == std::string::npos || local == std::string::npos) return names;
  // 7 is the length of "global:", so the section runs from just behind that word up to "local:".
  std::istringstream section(script.substr(global + 7, local - global - 7));
  // Names are split at white space and cut at the semicolon, so "yubar00;" becomes "yubar00".
  for (std::string word; section >> word;) names.push_back(word.substr(0, word.find(';')));
  return names;
}

TEST(ExportList, VersionScriptsMakeOnlyTheListedNamesGlobal) {
  const std::string library = readText(std::string(QUORVEL_GENERATED_DIR) + "/quorvel.map");
  std::vector<std::string> defNames;
  for (const DefEntry &e : readDef()) defNames.push_back(e.name);
  // The vectors are compared element by element, so the script must keep the order of the .def
  // file as well as its names.
  EXPECT_EQ(globalNames(library), defNames);
  // The wildcard under local: hides each symbol not named above it. The search is for the exact
  // text, line break and indentation included.
  EXPECT_NE(library.find("local:\n    *;"), std::string::npos);

  const std::string platform = readText(std::string(QUORVEL_GENERATED_DIR) + "/quorvel_platform.map");
  // The platform library's names are checked against their own table, not against the .def file.
  const std::vector<std::string> platformNames(std::begin(quorvel_exports::kPlatform),
                                               std::end(quorvel_exports::kPlatform));
  EXPECT_EQ(globalNames(platform), platformNames);
  EXPECT_NE(platform.find("local:\n    *;"), std::string::npos);
}

}  // namespace
