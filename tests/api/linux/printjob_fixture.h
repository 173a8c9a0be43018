// SPDX-License-Identifier: MIT
// A private profile and test printers for the print job tests, with helpers to read the
// call trace.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "call_trace.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "quorvel_platform_test.h"
#include "test_files.h"
#include "linux/tool_run.h"

namespace printjob_testing {

inline std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command writes to its standard output.
using testing_support::commandOutput;

inline void writeText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The trace lines, with printer and mutex handle numbers replaced by N.
inline std::vector<std::string> traceLines() {
  std::vector<std::string> lines;
  std::stringstream in(GetCallTrace());
  std::string line;
  static const std::regex handleNumber("(printer|mutex)#[0-9]+");
  while (std::getline(in, line)) lines.push_back(std::regex_replace(line, handleNumber, "$1#N"));
  return lines;
}

inline int countLines(const std::vector<std::string> &lines, const std::string &prefix) {
  int n = 0;
  for (const std::string &line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

inline std::string firstLine(const std::vector<std::string> &lines, const std::string &prefix) {
  for (const std::string &line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return "";
}

inline std::string lastLine(const std::vector<std::string> &lines, const std::string &prefix) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->compare(0, prefix.size(), prefix) == 0) return *line;
  return "";
}

inline std::string profileValue(const char *section, const char *key) {
  char buffer[512];
  GetProfileStringA(section, key, "<missing>", buffer, sizeof buffer);
  return buffer;
}

// The trace form of a device mode of this layer's driver, for expectations.
inline std::string dm(int extra, unsigned fields, int orientation, int paper, int duplex,
                      int quality = 600, int yres = 600) {
  return "dm(" + std::to_string(sizeof(DEVMODEA)) + "," + std::to_string(extra) + "," +
         std::to_string(fields) + "," + std::to_string(orientation) + "," +
         std::to_string(paper) + "," + std::to_string(duplex) + "," + std::to_string(quality) +
         "," + std::to_string(yres) + ")";
}

constexpr unsigned kDriverFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY |
                                   DM_DUPLEX | DM_YRESOLUTION;

// Each test gets its own profile file (CUPS switched off) and the printers Home (the
// user's default) and Office.
class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useOwnRuntimeFolder();
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + ".ini";
    for (char &c : name)
      if (c == '/') c = '_';
    profilePath_ = testing_support::outputPath(name);
    SetCupsEnabled(FALSE);
    SetProfilePath(profilePath_.c_str());
    setProfile("[windows]\ndevice=Home,quorvel,TEST:Home\n\n");
    addPrinter("Home");
    addPrinter("Office");
    SetPrintDialogProvider(nullptr, nullptr);
    ClearCallTrace();
  }

  void TearDown() override {
    for (const std::string &name : printers_) RemoveTestPrinter(name.c_str());
    SetPrintDialogProvider(nullptr, nullptr);
    SetProfilePath(nullptr);
    SetCupsEnabled(TRUE);
  }

  // The swap of the default printer is serialised between all programs of the user through
  // a lock file in the runtime folder; test programs that run at the same time (and other
  // checkouts' tests) wait for each other only within one program and the programs it
  // starts, so that a test's timing is its own.
  static void useOwnRuntimeFolder() {
    static const bool done = [] {
      std::string folder = testing_support::outputPath("runtime-" + std::to_string(getpid()));
      mkdir(folder.c_str(), 0700);
      char absolute[4096];
      if (realpath(folder.c_str(), absolute)) setenv("XDG_RUNTIME_DIR", absolute, 1);
      return true;
    }();
    (void)done;
  }

  void setProfile(const std::string &text) { writeText(profilePath_, text); }
  std::string profileText() const { return readText(profilePath_); }

  void addPrinter(const std::string &name, QPL_TEST_PRINTER options = {}) {
    ASSERT_TRUE(AddTestPrinter(name.c_str(), &options)) << name;
    printers_.push_back(name);
  }

  std::string profilePath_;
  std::vector<std::string> printers_;
  testing_support::CallTraceOn trace_;  // the tests read which calls were made
};

}  // namespace printjob_testing
