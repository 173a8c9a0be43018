// SPDX-License-Identifier: MIT
// The mailing pipeline in this process, so that the ThreadSanitizer run sees its threads:
// chunks of pages drawn on several threads at once (text, customer barcodes and EAN-13 from
// memory) give the same document as one thread.
#include <gtest/gtest.h>

#include "address_conversion.h"
#include "merge_run.h"
#include "merge_run_support.h"

namespace {

using namespace merge_testing;

std::string mailingOnThreads(const std::string &name, int jobs) {
  mailing::MergeOptions options;
  options.templatePath = source("examples/mailing/" + name + ".qv");
  options.listPath = sampleList();
  options.output = mailing::OutputKind::Pdf;
  options.target = output(name + "-in-process-" + std::to_string(jobs) + ".pdf");
  options.jobs = jobs;
  options.quiet = true;
  options.barcodeData = mailing::addressConversion();
  std::FILE *messages = std::tmpfile();
  EXPECT_EQ(mailing::runMerge(options, messages), mailing::kMergeSomeSkipped);
  std::fclose(messages);
  return slurp(options.target);
}

TEST(ThreadsMerge, PagesDrawnOnFourThreadsGiveTheBytesOfOne) {
  for (const char *name : {"labels-a4-12", "postcard"}) {
    const std::string one = mailingOnThreads(name, 1);
    const std::string four = mailingOnThreads(name, 4);
    EXPECT_GT(one.size(), 10000u) << name;
    EXPECT_TRUE(one == four) << name;
  }
}

}  // namespace
