// SPDX-License-Identifier: MIT
// createdc01 when its working strings cannot be had from the heap.  This program links
// its own printJobAlloc and printJobFree in place of the library's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "call_trace.h"
#include "printjob/print_job_memory.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "quorvel_platform_test.h"
#include "test_files.h"

namespace {
// How many more blocks the heap gives (negative: any number).
int allowed = -1;
}  // namespace

namespace quorvel {
void *printJobAlloc(std::size_t bytes) {
  if (allowed == 0) return nullptr;
  if (allowed > 0) --allowed;
  return std::calloc(1, bytes);
}
void printJobFree(void *block) { std::free(block); }
}  // namespace quorvel

namespace {

std::string readText(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PrintJobMemory, NoWorkingMemoryGivesNullAndLeavesTheProfile) {
  testing_support::CallTraceOn trace;  // to see that the profile is not written
  std::string profile = testing_support::outputPath("scarce-profile.ini");
  { std::ofstream(profile) << "[windows]\ndevice=Home,quorvel,TEST:Home\n\n"; }
  SetCupsEnabled(FALSE);
  SetProfilePath(profile.c_str());
  QPL_TEST_PRINTER options{};
  AddTestPrinter("Home", &options);
  AddTestPrinter("Office", &options);
  std::string before = readText(profile);

  for (int granted : {0, 1}) {
    allowed = granted;
    ClearCallTrace();
    EXPECT_EQ(createdc01("Office", DMPAPER_A4, 0, 0, 0), nullptr) << granted;
    allowed = -1;
    EXPECT_EQ(std::string(GetCallTrace()).find("WriteProfileStringA"), std::string::npos);
    EXPECT_EQ(readText(profile), before);
  }
  // With memory again, the same call works.
  HDC dc = createdc01("Office", DMPAPER_A4, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  DeleteDC(dc);

  // A device mode too large for the module's buffer needs heap memory as well.
  options.driverExtra = 10000;
  AddTestPrinter("Big", &options);
  allowed = 2;  // the two working strings, not the device mode
  EXPECT_EQ(createdc01("Big", DMPAPER_A4, 0, 0, 0), nullptr);
  allowed = -1;
  EXPECT_EQ(readText(profile), before);

  RemoveTestPrinter("Home");
  RemoveTestPrinter("Office");
  RemoveTestPrinter("Big");
  SetProfilePath(nullptr);
  SetCupsEnabled(TRUE);
}

}  // namespace
