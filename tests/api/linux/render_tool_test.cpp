// SPDX-License-Identifier: MIT
// quorvel render, run as a user would run it: scripts checked before anything is drawn, the
// page and its trace, the files that barcode lines write, and the example label.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "quorvel.h"
#include "linux/tool_run.h"
#include "test_files.h"

namespace {

using testing_support::fileExists;
using testing_support::readFile;

using RenderRun = testing_support::ToolRun;
using testing_support::shellQuote;

std::string slurp(const std::string &path) {
  const std::vector<unsigned char> b = readFile(path);
  return std::string(b.begin(), b.end());
}

void spit(const std::string &path, const std::string &text) {
  testing_support::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Runs "quorvel render ARGUMENTS" with an optional environment prefix.
RenderRun render(const std::string &arguments, const std::string &environment = "") {
  return testing_support::runTool("render " + arguments, environment);
}

// Width and height from a PNG file's header, or 0 x 0 when it is not a PNG.
std::pair<long, long> pngSize(const std::string &path) {
  const std::vector<unsigned char> b = readFile(path);
  // Both sizes end at byte 24: 8 bytes of signature, 8 for the first chunk's length and type, then
  // 4 each for width and height. The length test also keeps the reads below inside the data.
  if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
  // PNG numbers have the highest byte first: the bytes 00 00 13 61 (hex) give 19 * 256 + 97 =
  // 4961, the width of A4 at 600 dots per inch.
  auto be32 = [&](size_t i) {
    return (long(b[i]) << 24) | (long(b[i + 1]) << 16) | (long(b[i + 2]) << 8) | long(b[i + 3]);
  };
  return {be32(16), be32(20)};
}

// Collects standard output alone, so a caller that wants the error text as well adds 2>&1 to its
// command. The exit status is dropped and a pipe that cannot be opened gives "", so failures show
// up only in the caller's check of the text.
std::string output(const std::string &command) {
  std::string out;
  if (std::FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The shell looks the program up without running it. Tests ask this late, after the checks that do
// not need zbarimg.
bool haveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// With --raw the decoded data comes without the name of the barcode type, one line per code found.
// An exact comparison with one line therefore also shows that no second code was read.
std::string zbar(const std::string &path) {
  std::FILE *pipe = popen(("zbarimg -q --raw " + shellQuote(path) + " 2>/dev/null").c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A fresh folder per test for its script and everything the run writes.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("render-") + info->name();
    // The names of parameterized tests contain slashes. Left in, they would ask for nested
    // folders, and the mkdir below makes a single level.
    for (char &c : name)
      if (c == '/') c = '-';
    dir_ = testing_support::outputPath(name);
    // Cleaning up happens before a test instead of after it: checks that a file does not exist
    // need an empty start, and the files of a failed test remain for inspection.
    std::system(("rm -rf " + shellQuote(dir_)).c_str());
    mkdir(dir_.c_str(), 0755);
  }
  std::string file(const std::string &name) const { return dir_ + "/" + name; }
  // Returns the path already quoted for the shell, so it can be joined to the arguments or put
  // behind "<". A second script of the same name replaces the first, which is why a test that
  // wants to keep both passes another name.
  std::string script(const std::string &text, const std::string &name = "page.qv") const {
    spit(file(name), text);
    return shellQuote(file(name));
  }
  std::string dir_;
};

// A correct line that draws and writes no file. It ends in a newline, so scripts can be joined
// from it and the line numbers in the expected messages can be counted.
const char kLine[] = "overlayline 100 100 200 300 0 0 0 30\n";

// One wrong script line: what labels the case in the test's output, and message is a part of the
// error text, not the whole of it.
struct WrongLine {
  const char *what;
  const char *line;
  const char *message;
};

TEST_F(RenderTool, AWrongLineIsReportedAndNothingIsDrawnOrWritten) {
  const WrongLine cases[] = {
      {"unknown function", "overlaysquare 1 2 3 4", "unknown function 'overlaysquare'"},
      {"argument count", "overlayrect 1 2 3 4", "overlayrect takes 11 arguments"},
      {"string for a number", "overlaycircle 1 2 3 \"4\" 0 0 0 30", "must be an integer"},
      {"number for a string", "yubar01 \"1\" 7", "must be a quoted string"},
      {"unterminated string", "overlaybmp 1 2 3 4 \"x.bmp", "unterminated string"},
      {"out of range", "overlayline 1 2 3 4 5 6 7 4294967296", "outside the 32-bit range"},
      {"not in the code page",
       "overlaytext 0 0 \"\\u00e9\" 0 0 0 \"MS Gothic\" 100 0 0 0 0 0 0 0 0",
       "does not convert to code page 932"},
      {"printing call", "startdoc01 \"x\"", "cannot be called from a script"},
  };
  for (const WrongLine &c : cases) {
    SCOPED_TRACE(c.what);
    // Lines before and after the wrong one would write a file and draw, if anything ran.
    std::string s = script(std::string("yubar01 \"2630023-3-1-1\" \"before.bmp\"\n") + kLine +
                           c.line + "\n" + kLine + "barcode01 \"490123456789\" 1 40 5 \"after.bmp\"\n");
    // All cases share one folder, so a picture left by an earlier case must not count against this
    // one.
    std::remove(file("out.png").c_str());
    const RenderRun r =
        render(s + " --png " + shellQuote(file("out.png")) + " --trace " + shellQuote(file("out.trace")));
    // These tests expect three exit statuses: 0 for success, 1 when something fails while running,
    // such as a refused address or an unknown printer, and 2 when the script or the command line
    // is refused beforehand.
    EXPECT_EQ(r.status, 2);
    // The wrong line is the third one, after the yubar01 line and kLine.
    EXPECT_NE(r.err.find("page.qv:3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing drawn"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fileExists(file("out.png")));
    EXPECT_FALSE(fileExists(file("out.trace")));
    EXPECT_FALSE(fileExists(file("before.bmp")));
    EXPECT_FALSE(fileExists(file("after.bmp")));
  }
}

TEST_F(RenderTool, AWrongLineStopsAPrintJobBeforeThePrinterIsAskedFor) {
  spit(file("profile.ini"), "[windows]\n");
  const std::string s = script(std::string(kLine) + "overlayline 1 2 3\n");
  const RenderRun r = render(s + " --printer '' --trace " + shellQuote(file("out.trace")),
                             "QUORVEL_PROFILE=" + shellQuote(file("profile.ini")));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("page.qv:2: overlayline takes 8 arguments"), std::string::npos) << r.err;
  // The profile names no default printer, so asking for one would end in this message. Its
  // absence, with status 2 instead of 1, shows that the script was checked first.
  EXPECT_EQ(r.err.find("no device context"), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(file("out.trace")));
  EXPECT_EQ(slurp(file("profile.ini")), "[windows]\n");
}

TEST_F(RenderTool, EveryWrongLineIsListedWithItsNumber) {
  const std::string s = script(std::string(kLine) + "bogus\n# comment\n\n" + kLine +
                               "overlayline 1\n");
  const RenderRun r = render(s + " --png " + shellQuote(file("out.png")));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("page.qv:2: unknown function 'bogus'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("page.qv:6: overlayline takes 8 arguments"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 wrong lines"), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(file("out.png")));
}

struct PageCase {
  const char *options;
  long width, height;
};

TEST_F(RenderTool, ThePageHasTheSizeOfItsPaperAtItsResolution) {
  // Page sizes are in tenths of a millimetre and become pixels by size * dpi / 254, rounded to the
  // nearest: 2100 * 600 / 254 = 4960.6 gives 4961. In the last case width and height have their
  // own resolutions: 1480 * 300 / 254 gives 1748 and 1000 * 600 / 254 gives 2362.
  const PageCase cases[] = {
      {"", 4961, 7016},  // A4 at 600 dots per inch
      {"--dpi 300", 2480, 3508},
      {"--page 1000x1480 --dpi 254", 1000, 1480},
      {"--page 1480x1000 --dpi 300x600", 1748, 2362},
  };
  const std::string s = script("# an empty page\n");
  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.options);
    std::remove(file("out.png").c_str());
    const RenderRun r = render(s + " " + c.options + " --png " + shellQuote(file("out.png")));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto size = pngSize(file("out.png"));
    EXPECT_EQ(size.first, c.width);
    EXPECT_EQ(size.second, c.height);
  }
}

TEST_F(RenderTool, TheTraceShowsEachCallInDevicePixels) {
  const std::string s = script(
      "overlayline 100 100 200 300 0 0 0 30\n"
      "overlaytext 100 100 \"東京\" 0 0 0 \"MS Gothic\" 105 0 0 0 0 0 0 0 0\n"
      "overlaytextu 100 100 \"東京\" 0 0 0 \"MS Gothic\" 105 0 0 0 0 0 0 0 0\n");
  // Different resolutions across and down make swapped axes visible: the same 100 becomes 236
  // across and 472 down.
  const RenderRun r = render(s + " --page 1000x1000 --dpi 600x1200 --png " +
                             shellQuote(file("out.png")) + " --trace " + shellQuote(file("out.trace")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = slurp(file("out.trace"));
  // Positions are cut, not rounded: 300 * 600 / 254 = 708.7 gives 708. The line's third argument
  // is its end downwards and the fourth its end across, hence LineTo 708 944 from 200 300. Font
  // size 105 is 10.5 points, and 105 * 1200 / 720 = 175. The last number of TextOutA counts bytes,
  // two for each of these characters, while TextOutW counts characters.
  for (const char *expected :
       {"\nMoveToEx 236 472 null\n", "\nLineTo 708 944\n", "\nCreatePen 0 7 0\n",
        "\nCreateFontA -175 0 0 0 400 0 0 0 128 0 0 2 49 \"MS Gothic\"\n",
        "\nTextOutA 236 472 \"\\x93\\x8C\\x8B\\x9E\" 4\n", "\nTextOutW 236 472 \"東京\" 2\n"})
    EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
  // The script's calls are traced in the order of its lines.
  EXPECT_LT(trace.find("LineTo"), trace.find("TextOutA"));
  // Comparing the first places of the three calls is enough, because the script makes each of them
  // once.
  EXPECT_LT(trace.find("TextOutA"), trace.find("TextOutW"));
}

TEST_F(RenderTool, OverlaytextTakesCodePage932Only) {
  // overlaytext's font has the Japanese character set, whose bytes GDI reads as code page
  // 932: text converted to another code page would draw as other characters.
  const std::string s =
      script("overlaytext 0 0 \"東京\" 0 0 0 \"\" 100 0 0 0 0 0 0 0 0\n"
             "overlaytextu 0 0 \"café\" 0 0 0 \"\" 100 0 0 0 0 0 0 0 0\n");
  for (const char *page : {"1252", "65001", "4242"}) {
    const RenderRun r = render(s + " --codepage " + page + " --png " + shellQuote(file("x.png")));
    // The option itself is refused with the status of a wrong command line, before the script
    // draws anything, and the message has to name the page that would be accepted.
    EXPECT_EQ(r.status, 2) << page;
    EXPECT_NE(r.err.find(std::string("--codepage ") + page), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("932"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(file("x.png"))) << page;
  }
  const RenderRun r = render(s + " --codepage 932 --page 500x500 --dpi 100 --png " +
                             shellQuote(file("out.png")) + " --trace " + shellQuote(file("out.trace")));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = slurp(file("out.trace"));
  EXPECT_NE(trace.find("TextOutA 0 0 \"\\x93\\x8C\\x8B\\x9E\" 4\n"), std::string::npos) << trace;
  // The wide call takes its text without converting it to the code page, so the é that overlaytext
  // refuses under 932 passes here.
  EXPECT_NE(trace.find("TextOutW 0 0 \"café\" 4\n"), std::string::npos) << trace;
}

TEST_F(RenderTool, BarcodeFilesGoBesideTheScriptOrIntoTheFilesFolder) {
  // The box of overlaybmp is given as edges, the lower one before the right one. At 100 dots per
  // inch 100, 184 and 946 become 39, 72 and 372, so the picture is 372 - 39 = 333 wide and 72 - 39
  // = 33 high.
  const std::string body =
      "yubar00 \"0600906-1-1-E\"\n"
      "yubar01 \"2630023-3-1-1\" \"cb.bmp\"\n"
      "barcode01 \"490123456789\" 2 60 5 \"ean.bmp\"\n"
      "overlaybmp 100 100 184 946 \"cb.bmp\"\n";
  const std::string s = script(body);
  RenderRun r = render(s + " --dpi 100 --png " + shellQuote(file("out.png")) + " --trace " +
                       shellQuote(file("out.trace")));
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the code string of yubar00 goes to standard output; the lines that write files print
  // nothing there.
  EXPECT_EQ(r.out, "0600906-1-1-a4dddddd0\n");
  EXPECT_TRUE(fileExists(file("cb.bmp")));
  EXPECT_TRUE(fileExists(file("ean.bmp")));
  // The overlay read the file that the line before wrote: 282 x 28 stretched into the box.
  EXPECT_NE(slurp(file("out.trace")).find("StretchDIBits 39 39 333 33 0 0 282 28 bmi+48"),
            std::string::npos)
      << slurp(file("out.trace"));

  // The files of the first run still lie beside the script, so the second run is judged by the
  // copies in this new folder.
  mkdir(file("elsewhere").c_str(), 0755);
  r = render(s + " --dpi 100 --files " + shellQuote(file("elsewhere")) + " --png " +
             shellQuote(file("out2.png")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fileExists(file("elsewhere/cb.bmp")));
  EXPECT_TRUE(fileExists(file("elsewhere/ean.bmp")));

  // An absolute name is taken as it stands.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Putting the current folder in front relies on dir_ being a relative path.
  const std::string absolute = std::string(cwd) + "/" + file("absolute.bmp");
  const std::string s2 = script("yubar01 \"1\" \"" + absolute + "\"\n", "abs.qv");
  // The folder given to --files does not exist, so joining it to the absolute name would make the
  // write fail.
  r = render(s2 + " --dpi 50 --files /nonexistent --png " + shellQuote(file("out3.png")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fileExists(file("absolute.bmp")));
}

TEST_F(RenderTool, BarcodesTakeTheDataMadeFromAnAddress) {
  const std::string s = script(
      "yubardata01u \"263-0023\" \"3丁目1-1 グリーンハイツ101号室\"\n"
      "yubar01 $data \"made.bmp\"\n"
      "yubardata01u \"26300\" \"3丁目1-1\"\n"
      "yubar01 $data \"refused.bmp\"\n");
  const RenderRun r = render(s + " --dpi 100 --png " + shellQuote(file("out.png")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "26300233-1-1-101\n");
  EXPECT_NE(r.err.find(":3: yubardata01u: no data (result -2)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":4: yubar01: no data for $data: the yubardata call before it failed"),
            std::string::npos)
      << r.err;
  // The library is called directly with the expected data, and the two pictures must agree byte
  // for byte. That shows $data held exactly this text.
  ASSERT_EQ(yubar01("26300233-1-1-101", file("expected.bmp").c_str()), 0);
  EXPECT_EQ(readFile(file("made.bmp")), readFile(file("expected.bmp")));
  EXPECT_FALSE(fileExists(file("refused.bmp")));
}

TEST_F(RenderTool, AScriptCanComeFromStandardInput) {
  const std::string s = script(kLine);
  // The quoted script path serves as the shell's input redirection here, and the tool itself sees
  // only "-". The expected end point is the one kLine has at 600 x 1200 dots per inch.
  RenderRun r = render("- --dpi 600x1200 --page 500x500 --png " + shellQuote(file("out.png")) +
                       " --trace " + shellQuote(file("out.trace")) + " < " + s);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(slurp(file("out.trace")).find("\nLineTo 708 944\n"), std::string::npos);

  const std::string bad = script("bogus 1\n", "bad.qv");
  r = render("- --png " + shellQuote(file("bad.png")) + " < " + bad);
  EXPECT_EQ(r.status, 2);
  // A script without a file name is called <stdin> in messages, with lines still counted from 1.
  EXPECT_NE(r.err.find("<stdin>:1: unknown function 'bogus'"), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(file("bad.png")));
}

TEST_F(RenderTool, FailuresWhileDrawingAreReportedButThePageIsStillSaved) {
  struct Case {
    const char *line;
    const char *message;
  } cases[] = {
      {"yubar01 \"abc\" \"cb.bmp\"", "page.qv:2: yubar01: the address was refused (result -2)"},
      {"yubar00 \"abc\"", "page.qv:2: yubar00: the address was refused"},
      {"barcode01 \"490123456789\" 1 40 5 \"no/such/folder/e.bmp\"", "page.qv:2: barcode01: cannot write"},
      {"overlaybmp 0 0 100 100 \"missing.bmp\"", "missing.bmp cannot be read: No such file"},
      // Files that overlaybmp draws nothing from are named too, not only missing ones.
      {"overlaybmp 0 0 100 100 \"picture.png\"", "picture.png is no BMP picture that overlaybmp draws"},
      {"overlaybmp 0 0 100 100 \"pipe.bmp\"", "pipe.bmp is not a regular file; nothing drawn"},
      {"overlaybmp 0 0 100 100 \".\"", "/. is not a regular file"},
  };
  // The text is 57 bytes long, more than the 54 of a BMP file header and its usual info header, so
  // the file is refused for its content and not for being short.
  const std::string png = "\x89PNG\r\n\x1a\n and more than the headers of a bitmap would take";
  testing_support::writeFile(file("picture.png"), std::vector<unsigned char>(png.begin(), png.end()));
  std::remove(file("pipe.bmp").c_str());
  // Opening a pipe for reading normally waits for a writer, and none comes here. A tool that
  // opened the file before looking at its type would hang this test.
  ASSERT_EQ(mkfifo(file("pipe.bmp").c_str(), 0600), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::remove(file("out.png").c_str());
    const std::string s = script(std::string(kLine) + c.line + "\n" + kLine);
    const RenderRun r = render(s + " --dpi 50 --png " + shellQuote(file("out.png")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(fileExists(file("out.png")));
  }
}

TEST_F(RenderTool, ABadCommandLineIsRefusedBeforeAnythingRuns) {
  const std::string s = script("yubar01 \"1\" \"cb.bmp\"\n");
  const std::string png = shellQuote(file("out.png"));
  // The script is correct and would write cb.bmp, so a missing file shows that it did not run. The
  // two huge pages are refused by different checks: 2000000 at 100000 dots per inch would be about
  // 787 million pixels a side and fails as a --page value, while 99999 at 20000, about 7.9
  // million, is reported as too large.
  const struct {
    std::string arguments;
    const char *message;
  } cases[] = {
      {s, "--png OUT.png or --printer NAME"},
      {"--png " + png, "no script given"},
      {s + " --png " + png + " --printer ''", "not both"},
      {s + " --png " + png + " --dpi 0", "--dpi needs"},
      {s + " --png " + png + " --dpi 300x", "--dpi needs"},
      {s + " --png " + png + " --page 2100", "--page needs"},
      {s + " --png " + png + " --duplex 2", "are for --printer"},
      {s + " --printer '' --dpi 300", "are for --png"},
      {s + " --png " + png + " --colour", "unknown option '--colour'"},
      {s + " " + s + " --png " + png, "only one script"},
      {shellQuote(file("missing.qv")) + " --png " + png, "cannot read"},
      {s + " --png", "option '--png' needs a value"},
      {s + " --png " + png + " --page 2000000x2000000 --dpi 100000", "--page needs"},
      {s + " --png " + png + " --page 99999x99999 --dpi 20000", "too large"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const RenderRun r = render(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(file("out.png")));
    EXPECT_FALSE(fileExists(file("cb.bmp")));
  }
}

TEST_F(RenderTool, APrinterThatDoesNotExistGivesAClearMessage) {
  spit(file("profile.ini"), "[windows]\n");
  const std::string s = script(std::string("yubar01 \"1\" \"cb.bmp\"\n") + kLine);
  const RenderRun r = render(s + " --printer 'No Such Printer 4711' --trace " +
                                 shellQuote(file("out.trace")),
                             "QUORVEL_PROFILE=" + shellQuote(file("profile.ini")));
  // The script is correct, so this is a failure while running, with status 1 instead of 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no device context for No Such Printer 4711"), std::string::npos) << r.err;
  // The script did not run: no barcode file, no drawing in the trace.
  EXPECT_FALSE(fileExists(file("cb.bmp")));
  // Calls made while looking for the printer may be in the trace, so the test looks for drawing
  // alone.
  EXPECT_EQ(slurp(file("out.trace")).find("LineTo"), std::string::npos);
  // The profile is as it was.
  EXPECT_EQ(slurp(file("profile.ini")).find("No Such Printer"), std::string::npos);
}

TEST_F(RenderTool, TheExampleLabelRendersAndItsBarcodeReadsBackFromThePage) {
  const std::string label = testing_support::sourcePath("examples/label.qv");
  const RenderRun r = render(shellQuote(label) + " --page 1480x1000 --dpi 300 --png " +
                             shellQuote(file("label.png")) + " --files " + shellQuote(dir_) +
                             " --trace " + shellQuote(file("label.trace")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The data made from the addressee's address, then yubar00's code string of it.
  EXPECT_EQ(r.out, "26300233-1-1-101\n26300233-1-1-101dddd5\n");
  // The postcard on its side: 1480 * 300 / 254 = 1748 and 1000 * 300 / 254 = 1181.
  const auto size = pngSize(file("label.png"));
  EXPECT_EQ(size.first, 1748);
  EXPECT_EQ(size.second, 1181);

  // The customer barcode picture is the fixed 282 x 28 one and was placed on the page.
  const std::vector<unsigned char> cb = readFile(file("label-customer.bmp"));
  // A BMP holds its width at byte 18 and its height at byte 22, lowest byte first. Two bytes of
  // each are enough for these sizes: 26 + 1 * 256 = 282. The size is asserted first because the
  // lines below index without a check.
  ASSERT_GE(cb.size(), 26u);
  EXPECT_EQ(cb[18] | cb[19] << 8, 282);
  EXPECT_EQ(cb[22] | cb[23] << 8, 28);
  const std::string trace = slurp(file("label.trace"));
  EXPECT_NE(trace.find("StretchDIBits 94 785 999 99 0 0 282 28"), std::string::npos) << trace;
  // The newline before and the space after the name match a whole call at the start of a trace
  // line, not a part of a longer name.
  for (const char *call : {"RoundRect", "Rectangle", "Ellipse", "Pie", "LineTo", "TextOutA",
                           "TextOutW"})
    EXPECT_NE(trace.find(std::string("\n") + call + " "), std::string::npos) << call;

  // Skipping ends the test here, so it comes after the checks that need no barcode reader.
  if (!haveZbar()) GTEST_SKIP() << "zbarimg is not installed";
  EXPECT_EQ(zbar(file("label-ean13.bmp")), "4901234567894\n");
  EXPECT_EQ(zbar(file("label.png")), "4901234567894\n");
}

// The newest non-empty file in the folder written at `since` or later whose name holds `mark`
// (cups-pdf names its files after the job's title, and other jobs share the folder), or "".
std::string newestFile(const std::string &folder, time_t since, const std::string &mark) {
  std::string best;
  time_t bestTime = 0;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *entry = readdir(d)) {
      if (std::string(entry->d_name).find(mark) == std::string::npos) continue;
      const std::string path = folder + "/" + entry->d_name;
      struct stat info;
      // An empty file is passed over because its writer may have just created it; the caller asks
      // again later. A file that vanished since it was listed fails stat and is passed over too.
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) continue;
      // Times are compared in whole seconds. Among files of the same second the one listed last
      // wins, and the order of readdir is not defined.
      if (info.st_mtime >= since && info.st_mtime >= bestTime) {
        best = path;
        bestTime = info.st_mtime;
      }
    }
    closedir(d);
  }
  return best;
}

// Needs the CUPS queue of tests/cups-fixture.sh (QUORVEL_CUPS_OUT names its output folder).
TEST_F(RenderTool, TheExampleLabelPrintsOnAPostcardThroughCups) {
  const char *out = std::getenv("QUORVEL_CUPS_OUT");
  if (!out || !*out) GTEST_SKIP() << "no CUPS queue: run tests/cups-fixture.sh start";
  spit(file("profile.ini"), "[windows]\n");
  // One second of slack, since a file's whole-second time can lie just before the clock reading
  // taken here.
  const time_t started = std::time(nullptr) - 1;
  const RenderRun r =
      render(shellQuote(testing_support::sourcePath("examples/label.qv")) +
                 " --printer QuorvelPDF --paper 43 --orientation 2 --doc 'render-label-test'"
                 " --files " + shellQuote(dir_),
             "QUORVEL_PROFILE=" + shellQuote(file("profile.ini")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("printed render-label-test on QuorvelPDF"), std::string::npos) << r.out;
  // The named printer was the default only while the device context was made.
  EXPECT_EQ(slurp(file("profile.ini")).find("QuorvelPDF"), std::string::npos);

  std::string pdf;
  // Printing goes on after the tool has ended, so the folder is polled every tenth of a second,
  // for about 20 seconds at most.
  for (int i = 0; i < 200 && pdf.empty(); ++i) {
    usleep(100000);
    pdf = newestFile(out, started, "render-label");
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue in " << out;
  usleep(500000);  // cups-pdf may still be writing it
  // PDF sizes are in points, 72 to the inch: 148 mm gives 419.5 and 100 mm gives 283.5, shown here
  // as 420 x 283.
  const std::string info = output("pdfinfo " + shellQuote(pdf) + " 2>&1");
  EXPECT_NE(info.find("420 x 283 pts"), std::string::npos) << info;  // 148 x 100 mm
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  if (!haveZbar()) GTEST_SKIP() << "zbarimg is not installed";
  // The name has no extension because pdftoppm adds .png itself, and -singlefile keeps it from
  // adding a page number.
  const std::string png = file("printed");
  // The returned text is not looked at: if the conversion fails there is no picture, and the
  // barcode check below fails.
  output("pdftoppm -r 300 -png -singlefile " + shellQuote(pdf) + " " + shellQuote(png));
  EXPECT_EQ(zbar(png + ".png"), "4901234567894\n");
}

}  // namespace
