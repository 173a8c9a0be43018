// SPDX-License-Identifier: MIT
// Making barcodes loads neither the drawing layer nor Cairo and CUPS: not in the tool's
// barcode commands, not in a program that links the library alone; the layer comes in
// with the first call that needs it.
#include <gtest/gtest.h>

#include <string>

#include "linux/tool_run.h"
#include "test_files.h"

namespace {

using testing_support::buildDir;
using testing_support::commandOutput;
using testing_support::outputPath;
using testing_support::runTool;
using testing_support::shellQuote;

// The libraries that the dynamic loader loaded for a run, from LD_DEBUG's report.
std::string loadedBy(const std::string &arguments) {
  return runTool(arguments, "LD_DEBUG=libs").err;
}

bool mentions(const std::string &text, const std::string &library) {
  return text.find("calling init: ") != std::string::npos &&
         text.find(library) != std::string::npos;
}

TEST(Startup, BarcodeCommandsLoadNoDrawingLibraries) {
  struct Command {
    const char *arguments;
  } const commands[] = {
      {"yubin 2630023-3-1-1 "},
      {"ean13 490123456789 "},
      {"code 263-0023"},
  };
  for (const Command &c : commands) {
    std::string arguments = c.arguments;
    if (arguments.back() == ' ') arguments += shellQuote(outputPath("startup.bmp"));
    const std::string loaded = loadedBy(arguments);
    ASSERT_NE(loaded.find("calling init: "), std::string::npos) << "no report from LD_DEBUG";
    for (const char *library : {"libquorvel_platform", "libcairo", "libcups", "libfontconfig"})
      EXPECT_FALSE(mentions(loaded, library)) << arguments << " loaded " << library;
  }
}

TEST(Startup, RenderingLoadsTheLayerWhenItDraws) {
  const std::string script = outputPath("startup.qv");
  const std::string text = "overlayline 10 10 100 100 0 0 0 30\n";
  testing_support::writeFile(script, std::vector<unsigned char>(text.begin(), text.end()));
  const std::string loaded = loadedBy("render " + shellQuote(script) + " --page 200x200 --dpi 96 --png " +
                                      shellQuote(outputPath("startup.png")));
  EXPECT_TRUE(mentions(loaded, "libquorvel_platform"));
  EXPECT_TRUE(mentions(loaded, "libcairo"));
  EXPECT_TRUE(testing_support::fileExists(outputPath("startup.png")));
}

TEST(Startup, ACallerOfTheLibraryAloneGetsTheLayerOnlyWhenItPrints) {
  const std::string out = commandOutput(shellQuote(buildDir() + "/barcode_only_caller"));
  EXPECT_EQ(out,
            "barcodes 0 4\n"
            "before layer=0 cairo=0\n"
            "after layer=1 cairo=1 dc=no\n");
}

}  // namespace
