// SPDX-License-Identifier: MIT
// The Linux layer's printing services on their own: the profile file, the formatter,
// the driver's device mode, paper sizes, resolution and the PDF that a job records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "printjob_fixture.h"

using namespace printjob_testing;

namespace {

// Each change is checked twice, through the profile functions and in the raw text of the file, so
// an entry that is readable but never reached the disk would fail here.
TEST_F(PrintJobTest, ProfileKeepsAndRemovesEntriesInItsFile) {
  EXPECT_STREQ(GetProfilePath(), profilePath_.c_str());
  EXPECT_TRUE(WriteProfileStringA("Fonts", "Face", "MS Gothic"));
  // The lookup uses a different case for both section and key, yet the file keeps the spelling it
  // was written with, as the raw text check on the next line shows.
  EXPECT_EQ(profileValue("fonts", "FACE"), "MS Gothic");  // names ignore letter case
  EXPECT_NE(profileText().find("[Fonts]\nFace=MS Gothic\n"), std::string::npos);
  EXPECT_TRUE(WriteProfileStringA("Fonts", "Face", nullptr));
  EXPECT_EQ(profileValue("Fonts", "Face"), "<missing>");
  EXPECT_TRUE(WriteProfileStringA("Fonts", "Face", "x"));
  // A null value removes one entry, while a null key removes the section with its heading. The
  // entry is written again just before, so that there is something to remove.
  EXPECT_TRUE(WriteProfileStringA("Fonts", nullptr, nullptr));  // the whole section
  EXPECT_EQ(profileText().find("Fonts"), std::string::npos);

  // Another file, named by path.
  std::string other = testing_support::outputPath("other-profile/sub/profile.ini");
  // A file left from an earlier run has to go first, because the comparison below is with the
  // whole text and not with a part of it.
  std::remove(other.c_str());
  SetProfilePath(other.c_str());
  EXPECT_TRUE(WriteProfileStringA("windows", "device", "Office,quorvel,TEST:Office"));
  EXPECT_EQ(readText(other), "[windows]\ndevice=Office,quorvel,TEST:Office\n");
}

// The size counts the terminating zero, and a value that does not fit is cut, still terminated.
// The value has 26 characters, so size 27 is the first that holds it whole, 26 loses the last
// letter and 1 leaves room for the zero alone.
TEST_F(PrintJobTest, ProfileReadsHonourTheBufferSize) {
  WriteProfileStringA("windows", "device", "Office,quorvel,TEST:Office");
  struct Case {
    DWORD size;
    const char *text;
  } cases[] = {{1, ""}, {2, "O"}, {7, "Office"}, {26, "Office,quorvel,TEST:Offic"},
               {27, "Office,quorvel,TEST:Office"}, {250, "Office,quorvel,TEST:Office"}};
  for (const Case &c : cases) {
    char buffer[300];
    // The filler makes an overrun visible: after a call with size 7, bytes 0 to 6 may change and
    // byte 7 must still be '#'. The buffer is larger than the largest size, 250, so that byte
    // always exists.
    std::memset(buffer, '#', sizeof buffer);
    DWORD n = GetProfileStringA("windows", "device", "error", buffer, c.size);
    EXPECT_STREQ(buffer, c.text) << c.size;
    EXPECT_EQ(n, std::strlen(c.text));
    EXPECT_EQ(buffer[c.size], '#') << "written past the size " << c.size;
  }
  char buffer[8];
  // The fallback text is cut by the same rule as a stored value: size 4 leaves three letters of
  // "error" and the zero, and the result counts the letters only.
  EXPECT_EQ(GetProfileStringA("windows", "nothing", "error", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "err");
}

// The entries come from the printers registered at the time of the call, which is why removing a
// printer at the end makes its entry disappear without any write to the profile.
TEST_F(PrintJobTest, DevicesSectionListsTheKnownPrinters) {
  EXPECT_EQ(profileValue("devices", "Office"), "quorvel,TEST:Office");
  EXPECT_EQ(profileValue("devices", "office"), "quorvel,TEST:Office");
  EXPECT_EQ(profileValue("devices", "Nowhere"), "<missing>");
  char list[256];
  // A null key asks for the names of all entries, each ended by a zero, with one more zero after
  // the last. The loop stops at that empty name. The returned count includes the zero of each name
  // but not the final one: 4 + 1 + 6 + 1 = 12.
  DWORD n = GetProfileStringA("devices", nullptr, "", list, sizeof list);
  std::vector<std::string> names;
  for (const char *p = list; *p; p += std::strlen(p) + 1) names.push_back(p);
  EXPECT_EQ(n, std::string("Home").size() + 1 + std::string("Office").size() + 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Home", "Office"}));
  RemoveTestPrinter("Office");
  EXPECT_EQ(profileValue("devices", "Office"), "<missing>");
}

TEST(PrintFormatter, FormatsLikeGdi) {
  struct Case {
    std::string expected;
    std::string got;
  };
  char out[2048];
  std::vector<Case> cases;
  wsprintfA(out, "%s,%s", "Office", "quorvel,TEST:Office");
  cases.push_back({"Office,quorvel,TEST:Office", out});
  // 4000000000 is above the largest signed 32-bit number, so it would come out negative if %u were
  // handled like %d.
  wsprintfA(out, "%d|%i|%u|%x|%X|%c|%%", -42, 7, 4000000000u, 0xBEEFu, 0xBEEFu, 'Q');
  cases.push_back({"-42|7|4000000000|beef|BEEF|Q|%", out});
  // The sign counts towards the width and stands before the padding zeros, so -42 in %05d gives
  // -0042. A precision cuts a string, where a width only pads it.
  wsprintfA(out, "[%5d][%-5d][%05d][%-4s][%.2s][%3c]", 42, 42, -42, "ab", "abcdef", 'z');
  cases.push_back({"[   42][42   ][-0042][ab  ][ab][  z]", out});
  wsprintfA(out, "%ld %lu %hd", 5L, 6UL, 7);
  cases.push_back({"5 6 7", out});
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expected);

  // At most 1024 bytes, the zero included.
  std::string big(3000, 'x');
  // With 1023 characters and the zero, bytes 0 to 1023 are used and byte 1024 must keep its
  // filler. The array is twice that size, so a longer result would be caught inside it.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(wsprintfA(out, "%s%s", big.c_str(), "tail"), 1023);
  EXPECT_EQ(std::strlen(out), 1023u);
  EXPECT_EQ(out[1024], '#');
}

TEST(PrintWindows, ThereIsNoForegroundWindow) { EXPECT_EQ(GetForegroundWindow(), nullptr); }

// The driver: the sizes of its device mode, what it announces, what it refuses.
TEST_F(PrintJobTest, DriverAnswersAndChecksItsDeviceMode) {
  QPL_TEST_PRINTER options{};
  options.driverExtra = 100;
  addPrinter("Driver", options);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<char *>("Driver"), &printer, nullptr));
  char name[] = "Driver";
  // Without an output buffer and with mode 0 the call only reports the bytes needed: the public
  // structure plus the driver's 100 extra ones. The buffer below is sized from this answer.
  LONG size = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEA) + 100));
  // The 16 bytes past the reported size are guards, and the first of them is checked after the
  // call has filled the structure.
  std::vector<unsigned char> bytes(static_cast<size_t>(size) + 16, 0xAB);
  auto *mode = reinterpret_cast<DEVMODEA *>(bytes.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(mode->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(mode->dmDriverExtra, 100);
  EXPECT_EQ(mode->dmFields, kDriverFields);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(mode->dmDuplex, DMDUP_SIMPLEX);
  EXPECT_STREQ(reinterpret_cast<char *>(mode->dmDeviceName), "Driver");
  EXPECT_EQ(bytes[static_cast<size_t>(size)], 0xAB) << "written past the device mode";

  struct Case {
    const char *label;
    short paper, orientation, duplex;
    bool accepted;
  } cases[] = {
      {"letter landscape duplex", DMPAPER_LETTER, 2, 3, true},
      {"unknown paper", 555, 1, 1, false},
      {"negative paper", -9, 1, 1, false},
      {"orientation 3", DMPAPER_A4, 3, 1, false},
      {"duplex 4", DMPAPER_A4, 1, 4, false},
      {"zeros keep the settings", 0, 0, 0, true},
  };
  // The same structure is input and output, and its three settings are overwritten before each
  // call. The order of the cases matters: the last one passes zeros, so the letter paper and
  // landscape found afterwards can only come from the first case, kept by the handle through the
  // four refusals.
  for (const Case &c : cases) {
    mode->dmPaperSize = c.paper;
    mode->dmOrientation = c.orientation;
    mode->dmDuplex = c.duplex;
    LONG answer = DocumentPropertiesA(nullptr, printer, name, mode, mode,
                                      DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_EQ(answer == IDOK, c.accepted) << c.label;
  }
  // The last accepted settings stay with the handle.
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(mode->dmOrientation, 2);
  EXPECT_TRUE(ClosePrinter(printer));
  // Closing ends the handle for good: a second close fails, and asking for the size with it gives
  // -1 instead of a byte count.
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_EQ(DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0), -1);

  HANDLE none = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<char *>("Nowhere"), &none, nullptr));
  EXPECT_EQ(none, nullptr);
}

// Every paper code that the layer knows, at 600 dpi, upright and turned.
TEST_F(PrintJobTest, PaperCodesGiveTheirSheets) {
  struct Case {
    int code;
    int widthTenths, heightTenths;
  } cases[] = {
      {DMPAPER_A3, 2970, 4200},        {DMPAPER_A4, 2100, 2970},
      {DMPAPER_A5, 1480, 2100},        {DMPAPER_B4, 2570, 3640},
      {DMPAPER_B5, 1820, 2570},        {DMPAPER_LETTER, 2159, 2794},
      {DMPAPER_LEGAL, 2159, 3556},     {DMPAPER_JAPANESE_POSTCARD, 1000, 1480},
      {DMPAPER_JENV_CHOU3, 1200, 2350}, {DMPAPER_JENV_CHOU4, 900, 2050},
      {DMPAPER_JENV_KAKU2, 2400, 3320}, {DMPAPER_JENV_YOU4, 1050, 2350},
      {DMPAPER_ENV_DL, 1100, 2200},    {DMPAPER_ENV_C4, 2290, 3240},
      {DMPAPER_ENV_C5, 1620, 2290},    {DMPAPER_ENV_C6, 1140, 1620},
      {DMPAPER_ENV_10, 1048, 2413},
  };
  // Sizes are in tenths of a millimetre, 254 to the inch, rounded to the nearest pixel. A4 is 2100
  // wide: 2100 * 600 / 254 = 4960.6, which gives 4961.
  auto pixels = [](int tenths) { return static_cast<int>(tenths * 600.0 / 254 + 0.5); };
  for (const Case &c : cases) {
    for (int orientation : {1, 2}) {
      HDC dc = createdc01("Office", c.code, orientation, 0, 0);
      ASSERT_NE(dc, nullptr) << c.code;
      int w = pixels(orientation == 1 ? c.widthTenths : c.heightTenths);
      int h = pixels(orientation == 1 ? c.heightTenths : c.widthTenths);
      EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), w) << c.code << "/" << orientation;
      EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), h) << c.code << "/" << orientation;
      // The printable area equals the whole sheet, so these printers have no unprintable margin.
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), w);
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), h);
      DeleteDC(dc);
    }
  }
}

TEST_F(PrintJobTest, ResolutionComesFromTheDeviceModeOrThePrinter) {
  QPL_TEST_PRINTER options{};
  options.dpi = 300;
  addPrinter("Draft", options);
  HDC dc = createdc01("Draft", DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  // 2100 tenths of a millimetre at 300 dpi are 2480.3 pixels, rounded to 2480, so the sheet
  // follows the printer's own resolution.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);

  // A device mode asking for 1200 x 600 dpi.
  std::vector<unsigned char> bytes(sizeof(DEVMODEA));
  HANDLE printer;
  char name[] = "Draft";
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  auto *mode = reinterpret_cast<DEVMODEA *>(bytes.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER), IDOK);
  ClosePrinter(printer);
  // dmPrintQuality carries the horizontal resolution and dmYResolution the vertical one. Both
  // count only while their bits in dmFields are set, which the driver's answer above has already
  // done.
  mode->dmPrintQuality = 1200;
  mode->dmYResolution = 600;
  ASSERT_EQ(ResetDCA(dc, mode), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  // Without the field bits, the printer's own resolution.
  mode->dmFields &= ~(DM_PRINTQUALITY | DM_YRESOLUTION);
  // The structure still holds 1200 and 600 here, so getting 300 both ways shows that the numbers
  // are ignored once their bits are cleared.
  ASSERT_EQ(ResetDCA(dc, mode), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  DeleteDC(dc);
}

// A job's pages land in one PDF, each sheet in points from the paper and orientation.
TEST_F(PrintJobTest, JobRecordsItsPagesIntoOnePdf) {
  std::string pdf = testing_support::outputPath("two-pages.pdf");
  std::remove(pdf.c_str());
  HDC dc = createdc01("Office", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 0);
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = "two pages";
  info.lpszOutput = pdf.c_str();
  ASSERT_GT(StartDocA(dc, &info), 0);
  EXPECT_EQ(EndPage(dc), -1);  // no page open yet
  ASSERT_EQ(StartPage(dc), 1);
  overlayrect(dc, 100, 100, 600, 600, 0, 0, 0, 0, 0, 0, 10);
  ASSERT_EQ(EndPage(dc), 1);

  // The second page in A5 portrait.
  HANDLE printer;
  char name[] = "Office";
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  // The driver fills a fresh structure with its own defaults, so the landscape setting of the
  // first page does not carry over. A bare DEVMODEA has no room for extra driver bytes, so the
  // printer used here must have none.
  DEVMODEA mode;
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer, name, &mode, nullptr, DM_OUT_BUFFER), IDOK);
  ClosePrinter(printer);
  mode.dmPaperSize = DMPAPER_A5;
  // Paper can change between two pages of one job. Success is the same handle returned, and a
  // refusal, as with the open page below, is null.
  ASSERT_EQ(ResetDCA(dc, &mode), dc);
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(ResetDCA(dc, &mode), nullptr);  // not while a page is open
  overlayline(dc, 100, 100, 1000, 1000, 0, 0, 0, 10);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(EndDoc(dc), -1);
  DeleteDC(dc);

  std::string first = commandOutput("pdfinfo -f 1 -l 2 '" + pdf + "'");
  EXPECT_NE(first.find("Pages:           2"), std::string::npos) << first;
  // A point is 1/72 inch: 297 mm / 25.4 * 72 = 841.89 and 210 mm gives 595.276. The long side
  // comes first because the page is landscape; the A5 page, 148 mm wide, starts with 419.528.
  EXPECT_NE(first.find("Page    1 size:  841.89 x 595.276 pts"), std::string::npos) << first;
  EXPECT_NE(first.find("Page    2 size:  419.528 x 595.276 pts"), std::string::npos) << first;
  EXPECT_NE(first.find("Title:           two pages"), std::string::npos) << first;
}

TEST_F(PrintJobTest, AbandonedJobsLeaveNoFileBehind) {
  std::string output = testing_support::outputPath("test-printer-output.pdf");
  // The checks below are for a file that is absent, so one left from an earlier run would make
  // them fail.
  std::remove(output.c_str());
  QPL_TEST_PRINTER options{};
  options.outputFile = output.c_str();
  addPrinter("Filed", options);

  // Aborted, and deleted while open: nothing reaches the printer's output.
  for (bool abort : {true, false}) {
    HDC dc = createdc01("Filed", 0, 0, 0, 0);
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(startdoc01(dc, "dropped"), 0);
    ASSERT_EQ(StartPage(dc), 1);
    if (abort) {
      EXPECT_EQ(AbortDoc(dc), 1);
    }
    // In the second round no AbortDoc was called, so deleting the device context with its page
    // still open is what has to drop the job.
    DeleteDC(dc);
    EXPECT_FALSE(testing_support::fileExists(output));
  }
  // Finished: the test printer's output file holds the PDF.
  HDC dc = createdc01("Filed", DMPAPER_JAPANESE_POSTCARD, 0, 0, 0);
  ASSERT_GT(startdoc01(dc, "kept"), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);
  std::string info = commandOutput("pdfinfo '" + output + "'");
  // The postcard is 100 x 148 mm, which is 283.465 x 419.528 points. Finding it at the same path
  // also shows that the absences above were not due to looking in the wrong place.
  EXPECT_NE(info.find("283.465 x 419.528 pts"), std::string::npos) << info;
}

}  // namespace
