// SPDX-License-Identifier: MIT
#include "tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "test_files.h"

namespace testing_support {

// Builds shell command lines, runs them through popen and collects what they print. runTool joins
// the environment text, the quoted tool path below buildDir and the caller's arguments, then reads
// standard output from the pipe and standard error from a file made for that run.
std::string buildDir() {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  return dir && *dir ? dir : ".";
}

// Inside single quotes the shell takes every character literally, so a quote in the text has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string commandOutput(const std::string &command) {
  std::string out;
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

ToolRun runTool(const std::string &arguments, const std::string &environment) {
  // One file per process and run: ctest runs the tests of a program side by side.
  static std::atomic<int> runs{0};
  const std::string errPath = outputPath("tool-stderr-" + std::to_string(getpid()) + "-" +
                                         std::to_string(runs++) + ".txt");
  const std::string command = environment + " " + shellQuote(buildDir() + "/quorvel") + " " +
                              arguments + " 2>" + shellQuote(errPath);
  ToolRun run;
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // pclose has waited for the command by now, so the error file is complete.
  const std::vector<unsigned char> err = readFile(errPath);
  run.err.assign(err.begin(), err.end());
  std::remove(errPath.c_str());
  return run;
}

}  // namespace testing_support
