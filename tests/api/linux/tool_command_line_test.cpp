// SPDX-License-Identifier: MIT
// The tool's command line as every command shares it: option forms, '--', usage errors,
// help and version, '-' for standard output, the reason for a failed write, the manual page.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "linux/tool_run.h"
#include "quorvel.h"
#include "test_files.h"

namespace {

using testing_support::buildDir;
using testing_support::fileExists;
using testing_support::outputPath;
using testing_support::readFile;
using testing_support::runTool;
using testing_support::shellQuote;
using testing_support::ToolRun;

// Keeps the content whole, zero bytes included, because the string is built from the range and not
// from a C string. Pictures can then be compared with what a run printed.
std::string bytesOf(const std::string &path) {
  const std::vector<unsigned char> b = readFile(path);
  return std::string(b.begin(), b.end());
}

// Deletes what an earlier run left at that path, so a file found there later was written by the
// current test. The result of remove is ignored because usually there is nothing to delete.
std::string fresh(const std::string &name) {
  const std::string path = outputPath("cli-" + name);
  std::remove(path.c_str());
  return path;
}

// The command names that "quorvel --help" lists.
std::vector<std::string> listedCommands() {
  std::istringstream overview(runTool("--help").out);
  std::vector<std::string> names;
  bool inList = false;
  for (std::string line; std::getline(overview, line);) {
    // The heading opens the list and the next empty line closes it. In between, a name runs from
    // column 2 to the next space: for "  ean13 DIGITS" the space is at 7, so five characters are
    // taken. A line with nothing after the name is taken to its end, and one indented deeper than
    // two spaces would add an empty name.
    if (line == "commands:") inList = true;
    else if (line.empty()) inList = false;
    else if (inList && line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(ToolCommandLine, AnOptionMeansTheSameInEveryFormAndPlace) {
  const std::string reference = fresh("ean-reference.bmp");
  // The return value is the check digit: 24 from the odd places plus 3 times 34 from the even ones
  // makes 126, and 4 more reach 130. The forms below set only width 1 and height 30, so the
  // pictures match only if the tool's default for the last number is also 5.
  ASSERT_EQ(barcode01("490123456789", 1, 30, 5, reference.c_str()), 4);
  // The forms cover a separate value, a value after '=', options before and between the operands,
  // and names cut to an unambiguous beginning.
  for (const std::string &form : {std::string("D F --bar-height 30 --module-width 1"),
                                  std::string("D F --bar-height=30 --module-width=1"),
                                  std::string("--bar-height=30 D --module-width 1 F"),
                                  std::string("--bar-h 30 --mod=1 D F")}) {
    SCOPED_TRACE(form);
    // Each round deletes the previous round's picture, so a form that writes nothing cannot pass
    // on an older file.
    const std::string file = fresh("ean-form.bmp");
    std::string arguments = form;
    // D and F are the only capitals in the forms, so these searches cannot hit an option name. F
    // is looked up after D is replaced, since the longer digits shift it.
    arguments.replace(arguments.find('D'), 1, "490123456789");
    arguments.replace(arguments.find(" F") + 1, 1, shellQuote(file));
    const ToolRun r = runTool("ean13 " + arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    EXPECT_EQ(bytesOf(file), bytesOf(reference));
  }
}

// The message is only a part of what standard error must contain, so the wording around it may
// change.
struct UsageCase {
  const char *arguments;  // FILE stands for a file that must not appear
  const char *message;
};

// GoogleTest finds this by its name and argument type and shows a case by its arguments; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.arguments; }

class ToolUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ToolUsageError, ExitsWithTwoNamesTheProblemAndWritesNothing) {
  // One file per case: ctest runs the cases side by side.
  const std::string file =
      fresh("usage-error-" + std::to_string(std::hash<std::string>()(GetParam().arguments)) + ".out");
  std::string arguments = GetParam().arguments;
  // The search starts again from the beginning after each replacement, so the path itself must not
  // contain FILE or the loop would never end.
  for (size_t at; (at = arguments.find("FILE")) != std::string::npos;)
    arguments.replace(at, 4, shellQuote(file));
  const ToolRun r = runTool(arguments);
  // Status 2 is for a wrong command line; a write that fails at run time gives 1, as
  // ToolWriteFailure expects.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(file));
}

// Neighbouring cases differ on purpose. A missing value and an empty one after '=' get different
// messages, 129 is one past the limit, and -1 is read as the option's value although it starts
// with a dash. After '--' the words --bar-height and 3 count as operands, which makes four where
// two are expected.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ToolUsageError,
    ::testing::Values(
        UsageCase{"ean13 490123456789 FILE --bar-height", "option '--bar-height' needs a value"},
        UsageCase{"ean13 490123456789 FILE --bar-height=", "--bar-height needs a whole number"},
        UsageCase{"ean13 490123456789 FILE --bar-height=129", "from 1 to 128, not '129'"},
        UsageCase{"ean13 490123456789 FILE --guard-extension -1", "from 0 to 64"},
        UsageCase{"ean13 490123456789 FILE -- --bar-height 3", "expected DIGITS and FILE"},
        UsageCase{"ean13 490123456789 FILE --colour 3", "unknown option '--colour'"},
        UsageCase{"render - --png FILE --d 3", "ambiguous option '--d' (--dpi, --duplex, --dialog, --doc)"},
        UsageCase{"code --colour=red 263-0023", "unknown option '--colour'"},
        UsageCase{"yubin -q 263-0023 FILE", "unknown option '-q'"},
        UsageCase{"yubin 263-0023", "expected DATA and FILE"},
        UsageCase{"printers extra", "takes no arguments"},
        UsageCase{"render - --png", "option '--png' needs a value"},
        UsageCase{"render - --png FILE --dialog=1", "option '--dialog' takes no value"},
        UsageCase{"render - --png=FILE --paper=x", "--paper needs an integer"},
        UsageCase{"no-such-command", "unknown command 'no-such-command'"}));

TEST(ToolCommandLine, DoubleDashLetsAnOperandStartWithADash) {
  const std::string byTool = fresh("dash-tool.bmp");
  const std::string byLibrary = fresh("dash-library.bmp");
  ASSERT_EQ(yubar01("-263-0023", byLibrary.c_str()), 0);
  const ToolRun r = runTool("yubin -- -263-0023 " + shellQuote(byTool));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytesOf(byTool), bytesOf(byLibrary));
  // A usage error leaves standard output empty, so 22 characters there show that -1 was taken as
  // data.
  EXPECT_EQ(runTool("code -- -1").out.size(), 22u);
}

TEST(ToolCommandLine, EveryCommandAnswersHelpWhereverItIsAsked) {
  const std::vector<std::string> names = listedCommands();
  // Without this, a changed layout of the overview could give an empty list and the loop would
  // pass without checking a command.
  ASSERT_GE(names.size(), 5u);
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    const ToolRun help = runTool(name + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quorvel " + name, 0), 0u) << help.out;
    EXPECT_EQ(runTool("help " + name).out, help.out);
    EXPECT_EQ(runTool(name + " -h").out, help.out);
  }
  // Asked after operands, help still wins and nothing is written.
  const std::string file = fresh("help-after-operands.bmp");
  // The operands alone would be enough to write a picture, so the request for help has to be
  // noticed before the work starts.
  const ToolRun late = runTool("ean13 490123456789 " + shellQuote(file) + " --help");
  EXPECT_EQ(late.status, 0);
  EXPECT_EQ(late.out.rfind("usage: quorvel ean13", 0), 0u);
  EXPECT_FALSE(fileExists(file));
}

TEST(ToolCommandLine, VersionIsTheProjectsVersion) {
  const ToolRun r = runTool("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("quorvel ") + QUORVEL_VERSION + "\n");
}

TEST(ToolStandardOutput, DashWritesThePictureThereAndNothingElse) {
  const std::string customer = fresh("stdout-customer.bmp");
  ASSERT_EQ(yubar01("2630023-3-1-1", customer.c_str()), 0);
  const ToolRun yubin = runTool("yubin 2630023-3-1-1 -");
  EXPECT_EQ(yubin.status, 0) << yubin.err;
  EXPECT_EQ(yubin.out, bytesOf(customer));

  // The check digit moves to standard error, so that standard output is the picture alone.
  const std::string ean = fresh("stdout-ean.bmp");
  // The run below gives no options, so these numbers must equal the tool's defaults: module width
  // 2 and bar height 60 among them.
  ASSERT_EQ(barcode01("490123456789", 2, 60, 5, ean.c_str()), 4);
  const ToolRun ean13 = runTool("ean13 490123456789 -");
  EXPECT_EQ(ean13.status, 0) << ean13.err;
  EXPECT_EQ(ean13.out, bytesOf(ean));
  EXPECT_EQ(ean13.err, "4\n");

  // A page: the same PNG as the one written to a file; yubar00's line goes to standard error.
  const std::string script = fresh("stdout.qv");
  const std::string line = "yubar00 \"263-0023\"\noverlayrect 10 10 100 200 255 0 0 0 0 0 30\n";
  testing_support::writeFile(script, std::vector<unsigned char>(line.begin(), line.end()));
  const std::string png = fresh("stdout-page.png");
  // Both runs share this text, because a different page size or resolution would change the PNG.
  const std::string page = " --page 300x200 --dpi 100";
  ASSERT_EQ(runTool("render " + shellQuote(script) + " --png " + shellQuote(png) + page).status, 0);
  const ToolRun render = runTool("render " + shellQuote(script) + " --png -" + page);
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.out, bytesOf(png));
  EXPECT_EQ(render.err, "263-0023dddddddddddde\n");
}

// The arguments are a std::string because some cases are put together at run time from quoted
// paths.
struct WriteFailure {
  std::string arguments;
  const char *message;
};

TEST(ToolWriteFailure, SaysTheOperatingSystemsReason) {
  const std::string script = fresh("fail.qv");
  const std::string line = "overlayline 10 10 100 100 0 0 0 30\n";
  testing_support::writeFile(script, std::vector<unsigned char>(line.begin(), line.end()));
  // The script is a regular file, so a path below it fails with "Not a directory". It must already
  // be written, or the reason would be a different one.
  const std::string notAFolder = shellQuote(script + "/page.png");
  // Every write to /dev/full fails for lack of space. A redirection inside the arguments is
  // carried out by the shell that runs the tool. In the last case the page goes to /dev/null,
  // which leaves the trace as the write that fails.
  const WriteFailure cases[] = {
      // A device at the file name is no file to write a barcode into.
      {"yubin 263-0023 /dev/full", "cannot write file '/dev/full': not a regular file"},
      {"ean13 490123456789 " + shellQuote(outputPath("no-such-folder") + "/x.bmp"),
       ": No such file or directory"},
      {"yubin 263-0023 - >/dev/full", "cannot write to standard output: No space left on device"},
      {"render " + shellQuote(script) + " --page 100x100 --png " + notAFolder, ": Not a directory"},
      {"render " + shellQuote(script) + " --page 100x100 --png - >/dev/full",
       "cannot write the page to standard output: No space left on device"},
      {"render " + shellQuote(script) + " --page 100x100 --png /dev/null --trace /dev/full",
       "cannot write the trace to /dev/full: No space left on device"},
  };
  for (const WriteFailure &c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun r = runTool(c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(ToolManualPage, HoldsEveryCommandsHelpAndIsCleanRoff) {
  const std::string page = bytesOf(buildDir() + "/quorvel.1");
  ASSERT_FALSE(page.empty()) << "the build writes quorvel.1 beside the tool";
  EXPECT_NE(page.find(std::string("\"quorvel ") + QUORVEL_VERSION + "\""), std::string::npos);
  // The names come from the running tool, so a command added there but absent from the page fails
  // here.
  for (const std::string &name : listedCommands()) {
    SCOPED_TRACE(name);
    EXPECT_NE(page.find(".SS " + name + "\n"), std::string::npos);
    EXPECT_NE(page.find("usage: quorvel " + name), std::string::npos);
  }
  // Skipping ends the test at this point, so the checks that need no groff come first.
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  const std::string warnings = outputPath("man-warnings.txt");
  // With -z groff formats without printing and -ww turns on all its warnings. Warnings alone need
  // not change the exit status, so standard error is collected and must be empty as well.
  const int status = std::system(("groff -man -Tutf8 -ww -z " + shellQuote(buildDir() + "/quorvel.1") +
                                  " 2>" + shellQuote(warnings)).c_str());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytesOf(warnings), "");
}

}  // namespace
