// SPDX-License-Identifier: MIT
// quorvel printers: the profile's printers and its default, read only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "printjob_fixture.h"

namespace {

// Runs the tool through the shell and returns what it printed. The environment text stands in
// front of the quoted tool path, so its assignments hold for that one run and the test's own
// environment stays as it is. Without QUORVEL_BUILD_DIR the tool is looked for in the current
// folder.
std::string runTool(const std::string &environment) {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  std::string command = environment + " '" + std::string(dir ? dir : ".") + "/quorvel' printers";
  return printjob_testing::commandOutput(command);
}

TEST(PrintersCommand, ListsThePrintersAndMarksTheDefault) {
  std::string profile = testing_support::outputPath("printers-tool.ini");
  std::string text =
      "[windows]\ndevice=Office,quorvel,CUPS:Office\n\n"
      "[devices]\nLabels=quorvel,CUPS:Labels\nOffice=quorvel,CUPS:Office\n\n";
  printjob_testing::writeText(profile, text);
  std::string env = "QUORVEL_CUPS=0 QUORVEL_PROFILE='" + profile + "'";
  EXPECT_EQ(runTool(env),
            "  Labels\tquorvel,CUPS:Labels\n"
            "* Office\tquorvel,CUPS:Office\n"
            "default: Office\n");
  EXPECT_EQ(printjob_testing::readText(profile), text);

  std::string missing = testing_support::outputPath("printers-tool-none.ini");
  // A file left by an earlier run would stand in for the missing profile and make the last check
  // fail.
  std::remove(missing.c_str());
  EXPECT_EQ(runTool("QUORVEL_CUPS=0 QUORVEL_PROFILE='" + missing + "'"), "default: none\n");
  EXPECT_FALSE(testing_support::fileExists(missing));
}

}  // namespace
