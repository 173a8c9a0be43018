// SPDX-License-Identifier: MIT
// A whole page printed through a real CUPS queue (cups-pdf), checked in the PDF that the
// queue writes: page size and orientation by pdfinfo, the EAN-13 by zbarimg.
// Needs the scheduler and the queue from tests/cups-fixture.sh (QUORVEL_CUPS_OUT set).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "printjob_fixture.h"

using namespace printjob_testing;

namespace {

const char kQueue[] = "QuorvelPDF";

// The newest file in the folder written after `since` whose name holds `mark` (cups-pdf
// names its files after the job's title; other jobs may print into the same folder), or "".
std::string newestPdf(const std::string &folder, time_t since, const std::string &mark) {
  std::string best;
  time_t bestTime = 0;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      std::string path = folder + "/" + entry->d_name;
      if (std::string(entry->d_name).find(mark) == std::string::npos) continue;
      struct stat info;
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) continue;
      if (info.st_mtime >= since && info.st_mtime >= bestTime) {
        best = path;
        bestTime = info.st_mtime;
      }
    }
    closedir(dir);
  }
  return best;
}

// The scheduler's address for ipptool: CUPS_SERVER (a socket path is written with its
// slashes escaped, as CUPS reads it in a URI), else the local default.
std::string schedulerUri() {
  const char *server = std::getenv("CUPS_SERVER");
  if (!server || !*server) return "ipp://localhost";
  std::string host;
  for (const char *c = server; *c; ++c) host += *c == '/' ? std::string("%2F") : std::string(1, *c);
  return "ipp://" + host;
}

class CupsPrinting : public PrintJobTest {
 protected:
  void SetUp() override {
    const char *out = std::getenv("QUORVEL_CUPS_OUT");
    if (!out || !*out)
      GTEST_SKIP() << "no CUPS queue: run 'tests/cups-fixture.sh start' as root and set "
                      "QUORVEL_CUPS_OUT as it prints";
    outFolder_ = out;
    PrintJobTest::SetUp();
    SetCupsEnabled(TRUE);
    ClearCallTrace();
  }
  std::string outFolder_;
};

TEST_F(CupsPrinting, LandscapeA4PageReachesThePdfQueueWithAReadableBarcode) {
  char entry[256];
  GetProfileStringA("devices", kQueue, "error", entry, 250);
  ASSERT_STREQ(entry, "quorvel,CUPS:QuorvelPDF") << "the queue is not a CUPS destination";
  std::string before = profileText();
  time_t started = time(nullptr) - 1;

  HDC dc = createdc01(kQueue, DMPAPER_A4, DMORIENT_LANDSCAPE, DMDUP_VERTICAL, 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(profileText(), before);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 7016);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 4961);

  std::string ean = testing_support::outputPath("cups-ean13.bmp");
  std::string customer = testing_support::outputPath("cups-customer.bmp");
  ASSERT_EQ(barcode01("490123456789", 2, 60, 5, ean.c_str()), 4);
  ASSERT_EQ(yubar01("263-0023", customer.c_str()), 0);

  ASSERT_GT(startdoc01(dc, "printjob-e2e-landscape"), 0);
  ASSERT_GT(StartPage(dc), 0);
  overlaybmp(dc, 200, 200, 500, 900, ean.c_str());        // 70 x 30 mm
  overlaybmp(dc, 700, 200, 760, 800, customer.c_str());   // 60 x 6 mm
  overlaytext(dc, 1000, 200, "quorvel printing test", 0, 0, 0, "DejaVu Sans", 120, 0, 0, 1, 0, 0,
              0, 0, 0);
  overlayrect(dc, 1200, 200, 1500, 1000, 230, 230, 230, 0, 0, 0, 30);
  overlaycircle(dc, 1200, 1200, 1600, 1600, 200, 0, 0, 40);
  overlayline(dc, 1800, 200, 1800, 2700, 0, 0, 255, 20);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  int job = GetLastCupsJob();
  EXPECT_GT(job, 0);
  DeleteDC(dc);

  // The scheduler's own record of the job: the sheet and the sides that were asked for.
  if (commandOutput("command -v ipptool").empty()) {
    ADD_FAILURE() << "ipptool (cups-ipp-utils) is missing: the job's options went unchecked";
  } else {
    std::string attributes =
        commandOutput("ipptool -tv " + schedulerUri() + "/jobs/" + std::to_string(job) +
            " /usr/share/cups/ipptool/get-job-attributes.test 2>&1");
    EXPECT_NE(attributes.find("media (keyword) = iso_a4_210x297mm"), std::string::npos)
        << attributes;
    EXPECT_NE(attributes.find("sides (keyword) = two-sided-long-edge"), std::string::npos)
        << attributes;
  }

  std::string pdf;
  for (int i = 0; i < 200 && pdf.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pdf = newestPdf(outFolder_, started, "printjob");
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue in " << outFolder_;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let cups-pdf finish it

  std::string info = commandOutput("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("842 x 595 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;

  std::string png = testing_support::outputPath("cups-page");
  commandOutput("pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + png + "'");
  std::string decoded = commandOutput("zbarimg -q --raw '" + png + ".png' 2>/dev/null");
  EXPECT_NE(decoded.find("4901234567894"), std::string::npos) << decoded;
  EXPECT_EQ(profileText(), before);
}

// With no entry of its own in the file, the default printer is the CUPS default; a call
// that names another printer leaves it that way instead of storing CUPS's answer of the
// moment, so that a later change of the CUPS default still counts.
TEST_F(CupsPrinting, DefaultThatFollowsCupsKeepsFollowingItAfterANamedPrinter) {
  // LPDEST makes the queue the CUPS default of this process, until the guard puts it back.
  struct DefaultDestination {
    bool had = std::getenv("LPDEST") != nullptr;
    std::string saved = had ? std::getenv("LPDEST") : "";
    DefaultDestination() { setenv("LPDEST", kQueue, 1); }
    ~DefaultDestination() { had ? setenv("LPDEST", saved.c_str(), 1) : unsetenv("LPDEST"); }
  } destination;
  std::remove(profilePath_.c_str());
  const std::string cupsDefault = std::string(kQueue) + ",quorvel,CUPS:" + kQueue;
  ASSERT_EQ(profileValue("windows", "device"), cupsDefault);

  HDC dc = createdc01("Office", DMPAPER_A4, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  if (dc) DeleteDC(dc);
  EXPECT_FALSE(testing_support::fileExists(profilePath_)) << profileText();
  EXPECT_EQ(profileValue("windows", "device"), cupsDefault);

  // An entry of the user's own is put back as it was, also one that names the CUPS
  // default: it stays the user's fixed choice.
  for (const std::string &entry : {std::string("Home,quorvel,TEST:Home"), cupsDefault}) {
    setProfile("[windows]\ndevice=" + entry + "\n");
    std::string before = profileText();
    dc = createdc01("Office", DMPAPER_A4, 0, 0, 0);
    EXPECT_NE(dc, nullptr);
    if (dc) DeleteDC(dc);
    EXPECT_EQ(profileText(), before) << entry;
  }
}

}  // namespace
