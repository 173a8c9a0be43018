// SPDX-License-Identifier: MIT
// Choosing a printer, adjusting its device mode and making its device context, seen
// through the layer's call trace and the profile file before and after each call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "printjob_fixture.h"

using namespace printjob_testing;

namespace {

const char kHomeEntry[] = "[windows]\ndevice=Home,quorvel,TEST:Home\n\n";

TEST_F(PrintJobTest, NamedPrinterIsDefaultOnlyDuringTheCall) {
  std::string before = profileText();
  HDC dc = createdc01("Office", DMPAPER_A4, DMORIENT_LANDSCAPE, DMDUP_VERTICAL, 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(profileText(), before);

  std::string adjusted = dm(0, kDriverFields, 2, 9, 2);
  std::vector<std::string> expected = {
      "CreateMutexA 0 \"quorvel-default-printer\"",
      "WaitForSingleObject mutex#N 4294967295",
      "GetProfileStringA \"windows\" \"device\" \"error\" ptr 250",
      "GetProfileStringA \"devices\" \"Office\" \"error\" ptr 250",
      "wsprintfA ptr \"%s,%s\"",
      "WriteProfileStringA \"windows\" \"device\" \"Office,quorvel,TEST:Office\"",
      "GetProfileStringA \"windows\" \"device\" \"error\" ptr 250",  // read back
      "GetProfileStringA \"windows\" \"device\" \"error\" ptr 250",
      "GetForegroundWindow",
      "OpenPrinterA \"Office\" ptr null",
      "DocumentPropertiesA null printer#N \"Office\" null null 0",
      "DocumentPropertiesA null printer#N \"Office\" ptr null 2",
      "DocumentPropertiesA null printer#N \"Office\" ptr " + adjusted + " 10",
      "ClosePrinter printer#N",
      "PrintDlgA pd(" + std::to_string(sizeof(PRINTDLGA)) + ",1312012,null,null)",
      "GlobalFree ptr",  // the dialog's hDevMode and hDevNames
      "GlobalFree ptr",
      "ResetDCA " + adjusted,
      "WriteProfileStringA \"windows\" \"device\" \"Home,quorvel,TEST:Home\"",
      "ReleaseMutex mutex#N",
      "CloseHandle mutex#N",
  };
  EXPECT_EQ(traceLines(), expected);

  // A4 landscape at 600 dpi: the device context took on the adjusted device mode.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 7016);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 4961);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 7016);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintJobTest, SilentModeRecordCarriesTheSilentFlagsAndNoDeviceMode) {
  HDC dc = createdc01("", 0, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  PRINTDLGA record;
  ASSERT_TRUE(GetLastPrintDialogRecord(&record));
  EXPECT_EQ(record.lStructSize, sizeof(PRINTDLGA));
  EXPECT_EQ(record.Flags, 0x0014050Cu);
  EXPECT_EQ(record.hDevMode, nullptr);
  EXPECT_EQ(record.hDevNames, nullptr);
  EXPECT_EQ(record.hwndOwner, nullptr);
  EXPECT_EQ(record.nCopies, 0);
  DeleteDC(dc);
}

// The user's default printer: the profile is read and never written.
TEST_F(PrintJobTest, EmptyNameUsesTheDefaultWithoutWritingTheProfile) {
  struct Case {
    const char *entry;
    const char *opened;
  } cases[] = {
      {"Home,quorvel,TEST:Home", "Home"},
      {"Office", "Office"},  // no comma: the whole entry is the name
      {"Office,", "Office"},
  };
  for (const Case &c : cases) {
    setProfile(std::string("[windows]\ndevice=") + c.entry + "\n");
    std::string before = profileText();
    ClearCallTrace();
    HDC dc = createdc01("", 0, 0, 0, 0);
    EXPECT_NE(dc, nullptr) << c.entry;
    auto lines = traceLines();
    EXPECT_EQ(countLines(lines, "WriteProfileStringA"), 0) << c.entry;
    EXPECT_EQ(firstLine(lines, "OpenPrinterA"), std::string("OpenPrinterA \"") + c.opened +
                                                   "\" ptr null");
    EXPECT_EQ(profileText(), before);
    DeleteDC(dc);
  }
}

TEST_F(PrintJobTest, NoDefaultEntryAndNoNameOpensThePrinterCalledError) {
  setProfile("");
  HDC dc = createdc01("", 0, 0, 0, 0);
  EXPECT_EQ(dc, nullptr);
  auto lines = traceLines();
  EXPECT_EQ(firstLine(lines, "OpenPrinterA"), "OpenPrinterA \"error\" ptr null");
  EXPECT_EQ(countLines(lines, "WriteProfileStringA"), 0);
}

// Without a default entry at the start, restoring removes the temporary entry again
// instead of storing the word "error".
TEST_F(PrintJobTest, MissingDefaultEntryIsRemovedAgainAfterTheCall) {
  setProfile("[devices]\nOther=x\n");
  HDC dc = createdc01("Office", 0, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(lastLine(traceLines(), "WriteProfileStringA"),
            "WriteProfileStringA \"windows\" \"device\" null");
  EXPECT_EQ(profileValue("windows", "device"), "<missing>");
  EXPECT_EQ(profileText(), "[devices]\nOther=x\n");
  DeleteDC(dc);

  // No profile file at all: none afterwards either.
  std::remove(profilePath_.c_str());
  dc = createdc01("Office", 0, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  EXPECT_FALSE(testing_support::fileExists(profilePath_));
  DeleteDC(dc);

  // A default entry that really is the word "error" is written back as it was.
  setProfile("[windows]\ndevice=error\n");
  dc = createdc01("Office", 0, 0, 0, 0);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(profileValue("windows", "device"), "error");
  DeleteDC(dc);
}

struct FailureCase {
  const char *label;
  const char *printer;      // passed to createdc01
  QPL_TEST_PRINTER options;  // for a test printer of that name (when addPrinter)
  bool addPrinter;
  const char *devicesLine;  // an extra [devices] line in the profile, or null
  int paperSize;
  int showDialog;
  bool profileWritten;      // whether the call changes the entry (and writes it back)
  bool printerOpened;       // whether OpenPrinterA succeeds (then it must be closed)
};

QPL_TEST_PRINTER failing(BOOL QPL_TEST_PRINTER::*field) {
  QPL_TEST_PRINTER options{};
  options.*field = TRUE;
  return options;
}

class CreateDcFailure : public PrintJobTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreateDcFailure, GivesNullAndLeavesTheProfileAsItWas) {
  const FailureCase &c = GetParam();
  if (c.addPrinter) addPrinter(c.printer, c.options);
  // Written in the form the layer writes, so that the file can be compared byte for byte.
  setProfile(std::string(kHomeEntry) + "[devices]\n" +
             (c.devicesLine ? std::string(c.devicesLine) + "\n" : "") + "\n");
  std::string before = profileText();
  ClearCallTrace();
  EXPECT_EQ(createdc01(c.printer, c.paperSize, 0, 0, c.showDialog), nullptr);
  EXPECT_EQ(profileText(), before);
  auto lines = traceLines();
  EXPECT_EQ(countLines(lines, "WriteProfileStringA"), c.profileWritten ? 2 : 0);
  if (c.profileWritten) {
    EXPECT_EQ(lastLine(lines, "WriteProfileStringA"),
              "WriteProfileStringA \"windows\" \"device\" \"Home,quorvel,TEST:Home\"");
  }
  EXPECT_EQ(countLines(lines, "ClosePrinter"), c.printerOpened ? 1 : 0);
  EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
}

std::string longEntry(size_t length) { return std::string(length, 'e'); }

// A read yields at most 249 characters, so the name decides whether the entry fits.
const std::string kEntryFits = "Long=" + longEntry(249);          // "Long," + 249 = 254
const std::string kEntryTooLong = "LongerName=" + longEntry(249);  // 11 + 249 = 260
const std::string kEntryOneTooLong = "Longs=" + longEntry(249);    // 6 + 249 = 255

INSTANTIATE_TEST_SUITE_P(
    Rows, CreateDcFailure,
    ::testing::Values(
        FailureCase{"UnknownPrinter", "Ghost", {}, false, nullptr, 0, 0, false, false},
        FailureCase{"EntryIsTheWordError", "Ghost", {}, false, "Ghost=error", 0, 0, false, false},
        // Only the exact word counts as missing: this entry is taken, and the printer
        // behind it cannot be opened.
        FailureCase{"EntryInOtherCase", "Ghost", {}, false, "Ghost=ERROR", 0, 0, true, false},
        FailureCase{"EntryInMixedCase", "Ghost", {}, false, "Ghost=Error", 0, 0, true, false},
        FailureCase{"PrinterCannotBeOpened", "Jammed", failing(&QPL_TEST_PRINTER::failOpen), true,
                    nullptr, 0, 0, true, false},
        FailureCase{"DriverGivesNoDeviceMode", "Mute",
                    failing(&QPL_TEST_PRINTER::failGetDeviceMode), true, nullptr, 0, 0, true,
                    true},
        FailureCase{"DriverRefusesTheDeviceMode", "Picky",
                    failing(&QPL_TEST_PRINTER::failSetDeviceMode), true, nullptr, 0, 0, true,
                    true},
        FailureCase{"UnknownPaperSizeRefused", "Office", {}, false, nullptr, 555, 0, true, true},
        FailureCase{"SilentDialogMakesNoDC", "NoDC", failing(&QPL_TEST_PRINTER::failCreateDC),
                    true, nullptr, 0, 0, true, true},
        FailureCase{"DialogWithoutProviderFails", "Office", {}, false, nullptr, 0, 1, true, true},
        // Name, comma and entry together must fit 254 characters.
        FailureCase{"ComposedEntryTooLong", "LongerName", {}, false, kEntryTooLong.c_str(), 0, 0,
                    false, false},
        FailureCase{"ComposedEntryOneTooLong", "Longs", {}, false, kEntryOneTooLong.c_str(), 0,
                    0, false, false},
        FailureCase{"ComposedEntryJustFits", "Long", {}, false, kEntryFits.c_str(), 0, 0, true,
                    false}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return info.param.label; });

TEST_F(PrintJobTest, ComposedEntryOfExactly254CharactersIsWrittenWhole) {
  setProfile(std::string(kHomeEntry) + "[devices]\n" + kEntryFits + "\n");
  createdc01("Long", 0, 0, 0, 0);
  auto lines = traceLines();
  std::string composed = "Long," + longEntry(249);
  ASSERT_EQ(composed.size(), 254u);
  EXPECT_EQ(firstLine(lines, "WriteProfileStringA"),
            "WriteProfileStringA \"windows\" \"device\" \"" + composed + "\"");
  EXPECT_EQ(firstLine(lines, "OpenPrinterA"), "OpenPrinterA \"Long\" ptr null");
}

TEST_F(PrintJobTest, FailedResetKeepsTheDialogsDeviceContext) {
  QPL_TEST_PRINTER options{};
  options.failResetDC = TRUE;
  addPrinter("Stubborn", options);
  HDC dc = createdc01("Stubborn", DMPAPER_A5, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  // The driver's A4, not the requested A5.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
  EXPECT_EQ(profileValue("windows", "device"), "Home,quorvel,TEST:Home");
  DeleteDC(dc);
}

// Which argument reaches which field, by the bits that the driver announces.
TEST_F(PrintJobTest, OnlyAnnouncedFieldsAreAdjusted) {
  struct Case {
    const char *label;
    DWORD clear;
    int paper, orientation, duplex;
    std::string expected;  // the device mode handed back to the driver
  } cases[] = {
      {"all announced", 0, DMPAPER_B5, 2, 3, dm(0, kDriverFields, 2, 13, 3)},
      {"paper clear", DM_PAPERSIZE, DMPAPER_B5, 2, 3,
       dm(0, kDriverFields & ~DM_PAPERSIZE, 2, 9, 3)},
      {"orientation clear", DM_ORIENTATION, DMPAPER_B5, 2, 3,
       dm(0, kDriverFields & ~DM_ORIENTATION, 1, 13, 3)},
      {"duplex clear", DM_DUPLEX, DMPAPER_B5, 2, 3, dm(0, kDriverFields & ~DM_DUPLEX, 2, 13, 1)},
      {"all clear", DM_PAPERSIZE | DM_ORIENTATION | DM_DUPLEX, DMPAPER_B5, 2, 3,
       dm(0, kDriverFields & ~(DM_PAPERSIZE | DM_ORIENTATION | DM_DUPLEX), 1, 9, 1)},
      {"zeros keep the driver's", 0, 0, 0, 0, dm(0, kDriverFields, 1, 9, 1)},
      // The low 16 bits go into the field; the test for zero looks at all 32.
      {"65536 stores 0", 0, 65536, 65536, 65536, dm(0, kDriverFields, 0, 0, 0)},
      {"high bits dropped", 0, 65536 + DMPAPER_A3, 65536 + 2, 65536 + 2,
       dm(0, kDriverFields, 2, 8, 2)},
  };
  for (const Case &c : cases) {
    QPL_TEST_PRINTER options{};
    options.clearFields = c.clear;
    addPrinter("Fields", options);
    ClearCallTrace();
    HDC dc = createdc01("Fields", c.paper, c.orientation, c.duplex, 0);
    EXPECT_NE(dc, nullptr) << c.label;
    auto lines = traceLines();
    EXPECT_EQ(firstLine(lines, "DocumentPropertiesA null printer#N \"Fields\" ptr dm"),
              "DocumentPropertiesA null printer#N \"Fields\" ptr " + c.expected + " 10")
        << c.label;
    DeleteDC(dc);
  }
}

// A device mode larger than the module's 8192-byte buffer gets a buffer of its own size,
// and its private part arrives whole.
TEST_F(PrintJobTest, LargeDeviceModeIsNeverWrittenPastItsBuffer) {
  for (int extra : {8192 - static_cast<int>(sizeof(DEVMODEA)), 8192, 20000, 60000}) {
    QPL_TEST_PRINTER options{};
    options.driverExtra = extra;
    addPrinter("Big", options);
    ClearCallTrace();
    HDC dc = createdc01("Big", DMPAPER_A3, 2, 0, 0);
    ASSERT_NE(dc, nullptr) << extra;
    auto lines = traceLines();
    EXPECT_EQ(firstLine(lines, "ResetDCA"), "ResetDCA " + dm(extra, kDriverFields, 2, 8, 1))
        << extra;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 9921) << extra;  // A3 landscape, 600 dpi
    DeleteDC(dc);
  }
  EXPECT_EQ(profileValue("windows", "device"), "Home,quorvel,TEST:Home");
}

struct DialogScript {
  int answer = 1;
  int calls = 0;
  DWORD flags = 0;
  DWORD structSize = 0;
  bool hadOwner = false;
  bool hadDevNames = false;
  std::string printerName;
  std::string defaultDuringCall;
  DEVMODEA initial{};
  SIZE_T blockSize = 0;
  std::vector<unsigned char> privatePart;  // the driver's bytes after the public part
  short changePaperTo = 0;
  const char *choose = nullptr;
};

int scriptedDialog(LPPRINTDLGA record, const char *printerName, char *chosen, void *context) {
  auto *script = static_cast<DialogScript *>(context);
  ++script->calls;
  script->flags = record->Flags;
  script->structSize = record->lStructSize;
  script->hadOwner = record->hwndOwner != nullptr;
  script->hadDevNames = record->hDevNames != nullptr;
  script->printerName = printerName;
  script->defaultDuringCall = profileValue("windows", "device");
  if (auto *mode = static_cast<DEVMODEA *>(GlobalLock(record->hDevMode))) {
    script->initial = *mode;
    script->blockSize = GlobalSize(record->hDevMode);
    if (script->blockSize >= static_cast<SIZE_T>(mode->dmSize) + mode->dmDriverExtra) {
      const auto *bytes = reinterpret_cast<const unsigned char *>(mode) + mode->dmSize;
      script->privatePart.assign(bytes, bytes + mode->dmDriverExtra);
    }
    if (script->changePaperTo) mode->dmPaperSize = script->changePaperTo;
    GlobalUnlock(record->hDevMode);
  }
  if (script->choose) std::strcpy(chosen, script->choose);
  return script->answer;
}

TEST_F(PrintJobTest, DialogStartsFromTheAdjustedDeviceModeAndMayChangeIt) {
  for (int showDialog : {1, -1, 0x7FFFFFFF}) {
    DialogScript script;
    script.changePaperTo = DMPAPER_A5;
    SetPrintDialogProvider(scriptedDialog, &script);
    HDC dc = createdc01("Office", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, showDialog);
    ASSERT_NE(dc, nullptr) << showDialog;
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.flags, 0x0014010Cu);
    EXPECT_EQ(script.structSize, sizeof(PRINTDLGA));
    EXPECT_FALSE(script.hadOwner);
    EXPECT_FALSE(script.hadDevNames);
    EXPECT_EQ(script.printerName, "Office");
    EXPECT_EQ(script.defaultDuringCall, "Office,quorvel,TEST:Office");
    EXPECT_EQ(script.initial.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(script.initial.dmOrientation, DMORIENT_LANDSCAPE);
    // The user's choice of A5 holds, in landscape: 210 x 148 mm at 600 dpi.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 3496);
    EXPECT_EQ(profileValue("windows", "device"), "Home,quorvel,TEST:Home");
    EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
    DeleteDC(dc);
  }
}

// The dialog's initial settings are the whole device mode, the driver's private part too,
// also when it is larger than the module's buffer.
TEST_F(PrintJobTest, DialogGetsTheWholeDeviceModeWithItsPrivatePart) {
  for (int extra : {100, 20000}) {
    QPL_TEST_PRINTER options{};
    options.driverExtra = extra;
    addPrinter("Private", options);
    DialogScript script;
    script.changePaperTo = DMPAPER_A5;
    SetPrintDialogProvider(scriptedDialog, &script);
    HDC dc = createdc01("Private", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 1);
    ASSERT_NE(dc, nullptr) << extra;
    EXPECT_EQ(script.blockSize, sizeof(DEVMODEA) + extra);
    // The driver's private part: its signature, then the byte pattern it wrote.
    std::vector<unsigned char> expected(static_cast<size_t>(extra));
    for (int i = 0; i < extra; ++i)
      expected[static_cast<size_t>(i)] = static_cast<unsigned char>(i < 4 ? "QPLD"[i] : i);
    EXPECT_EQ(script.privatePart, expected) << extra;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961) << extra;  // A5 landscape, 600 dpi
    EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
    DeleteDC(dc);
  }
}

TEST_F(PrintJobTest, CancelledDialogGivesNullAndRestoresTheDefault) {
  DialogScript script;
  script.answer = 0;
  SetPrintDialogProvider(scriptedDialog, &script);
  std::string before = profileText();
  EXPECT_EQ(createdc01("Office", DMPAPER_A4, 0, 0, 1), nullptr);
  EXPECT_EQ(script.calls, 1);
  EXPECT_EQ(profileText(), before);
  EXPECT_EQ(lastLine(traceLines(), "WriteProfileStringA"),
            "WriteProfileStringA \"windows\" \"device\" \"Home,quorvel,TEST:Home\"");
  EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
}

TEST_F(PrintJobTest, DialogMayChooseAnotherPrinter) {
  QPL_TEST_PRINTER options{};
  options.dpi = 300;
  addPrinter("Draft", options);
  DialogScript script;
  script.choose = "Draft";
  SetPrintDialogProvider(scriptedDialog, &script);
  HDC dc = createdc01("Office", DMPAPER_A4, 0, 0, 1);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetLiveGlobalBlockCount(), 0);  // the dialog's replacement block too
  DeleteDC(dc);

  script.choose = "Nowhere";  // a printer that does not exist: the dialog fails
  EXPECT_EQ(createdc01("Office", DMPAPER_A4, 0, 0, 1), nullptr);
  EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
  EXPECT_EQ(profileValue("windows", "device"), "Home,quorvel,TEST:Home");
}

// The blocks that the dialog leaves in the record are released within the call.
TEST_F(PrintJobTest, RepeatedCallsLeakNothing) {
  DialogScript script;
  SetPrintDialogProvider(scriptedDialog, &script);
  int objectsBefore = GetLiveObjectCount();
  for (int i = 0; i < 25; ++i) {
    for (int showDialog : {0, 1}) {
      HDC dc = createdc01(i % 2 ? "Office" : "", DMPAPER_A4, 1 + i % 2, 1, showDialog);
      ASSERT_NE(dc, nullptr);
      EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
      DeleteDC(dc);
    }
    EXPECT_EQ(createdc01("Ghost", 0, 0, 0, 0), nullptr);
  }
  EXPECT_EQ(GetLiveGlobalBlockCount(), 0);
  EXPECT_EQ(GetLiveObjectCount(), objectsBefore);
  EXPECT_EQ(profileValue("windows", "device"), "Home,quorvel,TEST:Home");
}

// startdoc01 hands the record to StartDocA and passes its answer on unchanged.
TEST_F(PrintJobTest, StartDocPassesTheJobNumberThrough) {
  HDC dc = createdc01("Office", DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  ClearCallTrace();
  int job = startdoc01(dc, "Invoice 42");
  EXPECT_GT(job, 0);
  EXPECT_EQ(traceLines(), std::vector<std::string>{"StartDocA docinfo " +
                                                   std::to_string(sizeof(DOCINFOA)) +
                                                   " \"Invoice 42\" null null 0"});
  // A second job on the same device context is refused, and that answer comes through.
  EXPECT_EQ(startdoc01(dc, "again"), -1);
  EXPECT_EQ(AbortDoc(dc), 1);
  int next = startdoc01(dc, "next");
  EXPECT_GT(next, job);
  EXPECT_EQ(AbortDoc(dc), 1);
  DeleteDC(dc);

  // Not a printer's device context: the layer's failure value.
  HDC page = CreatePageDC(10, 10, 96, 96);
  EXPECT_EQ(startdoc01(page, "page"), -1);
  DeleteDC(page);
  EXPECT_EQ(startdoc01(nullptr, "none"), -1);
}

}  // namespace
