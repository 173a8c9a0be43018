// SPDX-License-Identifier: MIT
// The quorvel tool's barcode commands, run as a user would run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../barcode_test_helpers.h"
#include "quorvel.h"
#include "linux/tool_run.h"
#include "test_files.h"

namespace {

using namespace barcode_test;
using testing_support::fileExists;
using testing_support::readFile;

using testing_support::ToolRun;

ToolRun tool(const std::string &arguments) { return testing_support::runTool(arguments); }

TEST(ToolCode, PrintsTheCodeString) {
  // The letter E becomes a4, and d fills the address part to 13 characters after the 7 postal
  // digits. The last character is the check digit: counting the hyphen as 10, a as 11 and d as 14,
  // the twenty values add up to 152, which is 8 times 19, so it is 0.
  const ToolRun r = tool("code 0600906-1-1-E");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0600906-1-1-a4dddddd0\n");
  // Encoded as given; the hyphen after the postal digits only gets a note.
  EXPECT_EQ(r.err, "quorvel code: note: '0600906-1-1-E' has a hyphen between the postal code and "
                   "the address number; the barcode data is the 7 digits followed directly by the "
                   "address number (06009061-1-E)\n");
}

struct Refusal {
  // Shell text, so a case can quote a trailing space or build a raw byte with printf.
  const char *arguments;
  // 1 when the data is refused or the file cannot be written, 2 when the command line itself is
  // wrong.
  int status;
  const char *message;  // a part of the message on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; failures then show the arguments instead of raw bytes.
void PrintTo(const Refusal &c, std::ostream *os) { *os << c.arguments; }

class ToolRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ToolRefuses, WithAMessageNamingTheProblem) {
  const Refusal &c = GetParam();
  const ToolRun r = tool(c.arguments);
  EXPECT_EQ(r.status, c.status);
  // A refusal goes to standard error alone, so a script that captures the output gets nothing it
  // could take for a result.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

// Positions in the messages count from 1: in 263-0o23 the o is the sixth character. EAN-13 data
// must be exactly twelve digits, so 4901234567894 is refused even though its thirteenth digit is
// the right check digit.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ToolRefuses,
    ::testing::Values(
        Refusal{"code 123456789012345678901", 1, "too long: 21 characters, at most 20"},
        Refusal{"code 263-0o23", 1, "character 'o' at position 6 is not accepted"},
        Refusal{"code '263-0023 '", 1, "character ' ' at position 9"},
        Refusal{"code \"$(printf '26\\202\\240')\"", 1, "byte 0x82 at position 3"},
        Refusal{"code", 2, "expected DATA, or --postal and --address"},
        Refusal{"yubin 12345678901234567890123 x.bmp", 1, "too long: 23 characters"},
        Refusal{"yubin 263-0023 no-such-folder/x.bmp", 1,
                "cannot write file 'no-such-folder/x.bmp': No such file or directory"},
        Refusal{"yubin abc x.bmp", 1, "character 'a' at position 1"},
        Refusal{"yubin 263-0023", 2, "expected DATA and FILE, or --postal, --address and FILE"},
        Refusal{"ean13 49012345678x x.bmp", 1, "character 'x' at position 12 is not a digit"},
        Refusal{"ean13 49012345678 x.bmp", 1, "got 11 characters"},
        Refusal{"ean13 4901234567894 x.bmp", 1, "got 13 characters"},
        Refusal{"ean13 490123456789 no-such-folder/x.bmp", 1, "cannot write file"},
        Refusal{"ean13 490123456789 x.bmp --module-width 3", 2,
                "--module-width needs a whole number from 1 to 2, not '3'"},
        Refusal{"ean13 490123456789 x.bmp --bar-height=0", 2, "--bar-height needs"},
        Refusal{"ean13 490123456789 x.bmp --guard-extension -1", 2, "from 0 to 64"},
        Refusal{"ean13 490123456789 x.bmp --bar-height", 2, "option '--bar-height' needs a value"},
        Refusal{"ean13 490123456789 x.bmp --colour 3", 2, "unknown option '--colour'"},
        Refusal{"ean13 490123456789", 2, "expected DIGITS and FILE"}));

TEST(ToolYubin, WritesTheSameFileAsTheLibrary) {
  // Separate suffixes keep the library's picture from overwriting the tool's before the two are
  // compared.
  const std::string byTool = testFile("-tool");
  const std::string byLibrary = testFile("-library");
  const ToolRun r = tool("yubin 2630023-3-1-1 '" + byTool + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(yubar01("2630023-3-1-1", byLibrary.c_str()), 0);
  EXPECT_EQ(readFile(byTool), readFile(byLibrary));
}

struct Ean13Run {
  const char *options;
  // What the library must be given to draw the same picture, with the tool's defaults written out
  // where options leaves a setting alone.
  int moduleWidth, barHeight, guardExtension;
};

// The quotes keep the case without options visible in the test output.
void PrintTo(const Ean13Run &c, std::ostream *os) { *os << '"' << c.options << '"'; }

class ToolEan13 : public ::testing::TestWithParam<Ean13Run> {};

TEST_P(ToolEan13, PrintsTheCheckDigitAndWritesTheLibrarysPicture) {
  const Ean13Run &c = GetParam();
  const std::string byTool = testFile("-tool");
  const std::string byLibrary = testFile("-library");
  const ToolRun r = tool("ean13 978030640615 '" + byTool + "' " + c.options);
  EXPECT_EQ(r.status, 0) << r.err;
  // Weights 1 and 3 alternate from the left: the digits of 978030640615 add up to 93, and 7 more
  // reach the next multiple of ten.
  EXPECT_EQ(r.out, "7\n");
  ASSERT_EQ(barcode01("978030640615", c.moduleWidth, c.barHeight, c.guardExtension,
                      byLibrary.c_str()),
            7);
  EXPECT_EQ(readFile(byTool), readFile(byLibrary));
}

// The empty case pins the defaults 2, 60 and 5. The others mix both spellings, "--name value" and
// "--name=value", in different orders, and take the guard extension to both its limits, 0 and 64.
INSTANTIATE_TEST_SUITE_P(
    Options, ToolEan13,
    ::testing::Values(Ean13Run{"", 2, 60, 5}, Ean13Run{"--module-width 1", 1, 60, 5},
                      Ean13Run{"--bar-height=128 --guard-extension 0", 2, 128, 0},
                      Ean13Run{"--guard-extension=64 --module-width=1 --bar-height 1", 1, 1, 64}));

TEST(ToolHelp, ExplainsEachBarcodeCommand) {
  const ToolRun overview = tool("--help");
  EXPECT_EQ(overview.status, 0);
  for (const char *name : {"code", "yubin", "ean13"}) {
    // The spaces around the name match its entry in the command list, not a mention inside a
    // sentence.
    EXPECT_NE(overview.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    const ToolRun help = tool(std::string(name) + " --help");
    EXPECT_EQ(help.status, 0);
    // Searching backwards from index 0 can match only at the very start, so the usage line has to
    // come first.
    EXPECT_EQ(help.out.rfind(std::string("usage: quorvel ") + name, 0), 0u) << help.out;
  }
  const ToolRun ean13 = tool("ean13 --help");
  for (const char *option : {"--module-width", "--bar-height", "--guard-extension", "default"})
    EXPECT_NE(ean13.out.find(option), std::string::npos) << option;
}

TEST(ToolEan13Files, RefusedDigitsLeaveNoFile) {
  const std::string path = testFile();
  // A picture left by an earlier run would otherwise make the check below fail.
  std::remove(path.c_str());
  EXPECT_EQ(tool("ean13 49012345678 '" + path + "'").status, 1);
  EXPECT_FALSE(fileExists(path));
}

}  // namespace
