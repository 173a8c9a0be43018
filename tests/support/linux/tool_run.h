// SPDX-License-Identifier: MIT
// Runs the quorvel tool of the build under test as a user would, through the shell.
#pragma once

#include <string>

namespace testing_support {

struct ToolRun {
  int status = -1;   // the exit status, or -1 when the tool did not exit normally
  std::string out;   // standard output, as bytes
  std::string err;   // standard error
};

// "quorvel ARGUMENTS", with an optional environment prefix ("NAME=value ...").  ARGUMENTS
// is shell text: quote file names with shellQuote.
ToolRun runTool(const std::string &arguments, const std::string &environment = "");

std::string shellQuote(const std::string &text);

// The standard output of a shell command (another program used as an independent check,
// such as pdfimages or zbarimg); empty when it cannot be started.
std::string commandOutput(const std::string &command);

// The build folder that holds the tool (QUORVEL_BUILD_DIR, else the working folder).
std::string buildDir();

}  // namespace testing_support
