// SPDX-License-Identifier: MIT
// The sample mailing printed through the CUPS test queue (tests/cups-fixture.sh, which sets
// QUORVEL_CUPS_OUT): one job that cups-pdf writes as one file with every page.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "merge_run_support.h"

namespace {

using namespace merge_testing;

// Files of the folder whose name holds mark, written at or after since.
std::vector<std::string> newFiles(const std::string &folder, time_t since, const std::string &mark) {
  std::vector<std::string> files;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      const std::string path = folder + "/" + entry->d_name;
      struct stat info;
      if (std::string(entry->d_name).find(mark) == std::string::npos) continue;
      if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
          info.st_mtime >= since)
        files.push_back(path);
    }
    closedir(dir);
  }
  return files;
}

TEST(MergePrinting, SampleMailingArrivesAsOneJobWithEveryPage) {
  const char *out = std::getenv("QUORVEL_CUPS_OUT");
  if (!out || !*out) GTEST_SKIP() << "QUORVEL_CUPS_OUT is not set (see tests/cups-fixture.sh)";
  // The job is named after the list; a copy under a name of this test's own keeps other
  // jobs in the same folder apart.
  const std::string list = output("mailing-cups-job.csv");
  spit(list, slurp(sampleList()));
  const time_t started = std::time(nullptr) - 2;
  const merge_testing::Run run =
      merge("examples/mailing/labels-a4-21.qv '" + list + "' --quiet --printer QuorvelPDF");
  EXPECT_EQ(run.status, 1) << run.err;  // the sample list's bad rows
  std::vector<std::string> files;
  for (int i = 0; i < 200 && files.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    files = newFiles(out, started, "mailing-cups-job");
  }
  ASSERT_EQ(files.size(), 1u) << "expected one job's file in " << out;
  // cups-pdf writes the file through Ghostscript as the job goes: it is whole once pdfinfo
  // can read it.
  std::string pages;
  for (int i = 0; i < 300 && pages.empty(); ++i) {
    std::istringstream info(shell("pdfinfo '" + files[0] + "' 2>/dev/null"));
    for (std::string line; std::getline(info, line);)
      if (line.compare(0, 6, "Pages:") == 0) pages = line.substr(line.find_last_of(' ') + 1);
    if (pages.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(newFiles(out, started, "mailing-cups-job").size(), 1u);
  // 49 good rows on 21-up sheets.
  EXPECT_EQ(pages, "3") << files[0];
}

}  // namespace
