// SPDX-License-Identifier: MIT
// Printer set-up under Wine with the CUPS queue QuorvelPDF (from tests/cups-fixture.sh,
// started before the Wine prefix was made): the device context, the default printer entry
// after each call, the dialog without a display, and a whole page through the queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "quorvel.h"
#include "test_files.h"
#include "win32/queue_files.h"

namespace {

const char kQueue[] = "QuorvelPDF";

std::string profileValue(const char *section, const char *key) {
  char buffer[256];
  GetProfileStringA(section, key, "<missing>", buffer, 250);
  return buffer;
}

class WinePrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (profileValue("devices", kQueue) == "<missing>")
      GTEST_SKIP() << "Wine knows no printer " << kQueue
                   << ": run 'tests/cups-fixture.sh start' before the Wine prefix is made";
    before_ = profileValue("windows", "device");
  }
  void TearDown() override {
    if (!before_.empty()) {
      EXPECT_EQ(profileValue("windows", "device"), before_);
    }
  }
  std::string before_;
};

TEST_F(WinePrinting, NamedQueueGivesALandscapeDeviceContext) {
  HDC dc = createdc01(kQueue, DMPAPER_A4, DMORIENT_LANDSCAPE, DMDUP_VERTICAL, 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(profileValue("windows", "device"), before_);
  int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_GT(width, height);
  // A4 landscape: 297 mm across, within 1 mm (the driver's sheet sizes are in points).
  EXPECT_NEAR(width, 2970 * dpi / 254, dpi / 25);
  EXPECT_TRUE(DeleteDC(dc));

  dc = createdc01(kQueue, DMPAPER_A5, DMORIENT_PORTRAIT, 0, 0);
  ASSERT_NE(dc, nullptr);
  dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 1480 * dpi / 254, dpi / 25);  // within 1 mm
  EXPECT_LT(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT));
  DeleteDC(dc);
}

TEST_F(WinePrinting, UnknownPrinterGivesNull) {
  EXPECT_EQ(createdc01("No Such Printer Here", DMPAPER_A4, 0, 0, 0), nullptr);
  EXPECT_EQ(createdc01("No Such Printer Here", DMPAPER_A4, 0, 0, 1), nullptr);
}

// A null name is no printer: 0, and the default entry stays (checked on tear-down).
TEST_F(WinePrinting, NullPrinterNameGivesNull) {
  EXPECT_EQ(createdc01(nullptr, DMPAPER_A4, 0, 0, 0), nullptr);
  EXPECT_EQ(createdc01(nullptr, 0, 0, 0, 1), nullptr);
}

// Without a display the dialog returns at once as cancelled.
TEST_F(WinePrinting, DialogWithoutADisplayGivesNullAndRestoresTheDefault) {
  EXPECT_EQ(createdc01(kQueue, DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 1), nullptr);
  EXPECT_EQ(profileValue("windows", "device"), before_);
  EXPECT_EQ(createdc01(kQueue, 0, 0, 0, -1), nullptr);
}

// The user's default entry comes back as it was found: an entry without a comma, and no
// entry at all (then it is removed again instead of holding the word "error").
TEST_F(WinePrinting, DefaultEntryIsPutBackAsItWasFound) {
  struct Restore {
    std::string entry;
    ~Restore() {
      WriteProfileStringA("windows", "device", entry == "<missing>" ? nullptr : entry.c_str());
    }
  } restore{before_};

  ASSERT_TRUE(WriteProfileStringA("windows", "device", kQueue));
  HDC dc = createdc01(kQueue, DMPAPER_A5, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);
  EXPECT_EQ(profileValue("windows", "device"), kQueue);

  ASSERT_TRUE(WriteProfileStringA("windows", "device", nullptr));
  ASSERT_EQ(profileValue("windows", "device"), "<missing>");
  dc = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);
  EXPECT_EQ(profileValue("windows", "device"), "<missing>");
  EXPECT_EQ(createdc01(kQueue, DMPAPER_A4, 0, 0, 1), nullptr);  // the dialog path too
  EXPECT_EQ(profileValue("windows", "device"), "<missing>");
}

// One of several programs that make device contexts for the queue at once (started by the
// test below with QUORVEL_SWAP_PROGRAM set; skipped otherwise).  Its output goes nowhere.
TEST(WineSwappingProgram, MakesDeviceContextsForTheQueue) {
  if (!std::getenv("QUORVEL_SWAP_PROGRAM")) GTEST_SKIP() << "run by ProgramsAtTheSameTime...";
  for (int i = 0; i < 10; ++i) {
    HDC dc = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
    ASSERT_NE(dc, nullptr) << i;
    DeleteDC(dc);
  }
}

// Programs that swap the default printer at the same time take turns: the user's default
// entry (here one that names no printer of this machine) is the same afterwards.
TEST_F(WinePrinting, ProgramsAtTheSameTimeKeepTheUsersDefault) {
  if (std::getenv("QUORVEL_SWAP_PROGRAM")) GTEST_SKIP() << "one of the programs";
  struct Restore {
    std::string entry;
    ~Restore() {
      WriteProfileStringA("windows", "device", entry == "<missing>" ? nullptr : entry.c_str());
    }
  } restore{before_};
  const char kOwnDefault[] = "Elsewhere,winspool,Ne09:";
  ASSERT_TRUE(WriteProfileStringA("windows", "device", kOwnDefault));

  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  std::string command = std::string("\"") + self +
                        "\" --gtest_filter=WineSwappingProgram.*";
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nowhere = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nowhere, INVALID_HANDLE_VALUE);
  SetEnvironmentVariableA("QUORVEL_SWAP_PROGRAM", "1");
  std::vector<PROCESS_INFORMATION> programs;
  for (int i = 0; i < 3; ++i) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION started{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started))
      programs.push_back(started);
  }
  SetEnvironmentVariableA("QUORVEL_SWAP_PROGRAM", nullptr);
  CloseHandle(nowhere);
  ASSERT_EQ(programs.size(), 3u);
  for (int i = 0; i < 10; ++i) {
    HDC dc = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
    EXPECT_NE(dc, nullptr) << i;
    if (dc) DeleteDC(dc);
  }
  for (PROCESS_INFORMATION &program : programs) {
    EXPECT_EQ(WaitForSingleObject(program.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(program.hProcess, &code);
    EXPECT_EQ(code, 0u) << "a program's calls failed";
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
  }
  EXPECT_EQ(profileValue("windows", "device"), kOwnDefault);
}

TEST_F(WinePrinting, EmptyNameUsesTheDefaultPrinter) {
  if (before_ == "<missing>") GTEST_SKIP() << "Wine has no default printer";
  HDC dc = createdc01("", 0, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);
}

TEST_F(WinePrinting, RepeatedCallsKeepTheGdiObjectCount) {
  HDC warm = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(warm, nullptr);
  DeleteDC(warm);
  DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 20; ++i) {
    HDC dc = createdc01(i % 2 ? kQueue : "", DMPAPER_A4, 1 + i % 2, 0, 0);
    ASSERT_NE(dc, nullptr);
    DeleteDC(dc);
  }
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
}

// The newest file in the cups-pdf output folder (a Unix path) written after AFTER whose
// name holds MARK.
std::string newestFile(const std::string &unixFolder, FILETIME after, const std::string &mark) {
  std::string best;
  FILETIME bestTime = after;
  for (const auto &file :
       testing_support::filesWrittenAfter(testing_support::folderOnZ(unixFolder), after, mark)) {
    if (CompareFileTime(&file.written, &bestTime) > 0) {
      bestTime = file.written;
      best = file.path;
    }
  }
  return best;
}

TEST_F(WinePrinting, LandscapePageReachesThePdfQueue) {
  const char *out = std::getenv("QUORVEL_CUPS_OUT");
  if (!out || !*out) GTEST_SKIP() << "QUORVEL_CUPS_OUT is not set (see tests/cups-fixture.sh)";
  const FILETIME started = testing_support::timeBeforeNow();

  std::string ean = testing_support::outputPath("wine-ean13.bmp");
  ASSERT_EQ(barcode01("490123456789", 2, 60, 5, ean.c_str()), 4);
  HDC dc = createdc01(kQueue, DMPAPER_A4, DMORIENT_LANDSCAPE, DMDUP_VERTICAL, 0);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(startdoc01(dc, "printjob-wine-landscape"), 0);
  ASSERT_GT(StartPage(dc), 0);
  overlaybmp(dc, 200, 200, 500, 900, ean.c_str());
  overlaytext(dc, 1000, 200, "quorvel printing test", 0, 0, 0, "DejaVu Sans", 120, 0, 0, 1, 0,
              0, 0, 0, 0);
  overlayrect(dc, 1200, 200, 1500, 1000, 230, 230, 230, 0, 0, 0, 30);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::string pdf;
  for (int i = 0; i < 200 && pdf.empty(); ++i) {
    Sleep(100);
    pdf = newestFile(out, started, "printjob");
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue in " << out;
  Sleep(500);
  std::vector<unsigned char> bytes = testing_support::readFile(pdf);
  std::string text(bytes.begin(), bytes.end());
  // Landscape either way: a wide sheet, or an upright A4 sheet turned by 90 degrees (what
  // Wine's PostScript driver makes of it).
  bool wide = text.find("/MediaBox [0 0 842 595]") != std::string::npos;
  bool turned = text.find("/MediaBox [0 0 595 842]") != std::string::npos &&
                (text.find("/Rotate 90") != std::string::npos ||
                 text.find("/Rotate 270") != std::string::npos);
  EXPECT_TRUE(wide || turned) << pdf;
  // For a check by pdftoppm and zbarimg outside Wine.
  std::string note = testing_support::outputPath("wine-cups-pdf.txt");
  std::vector<unsigned char> path(pdf.begin(), pdf.end());
  testing_support::writeFile(note, path);
}

}  // namespace
