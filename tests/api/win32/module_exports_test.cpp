// SPDX-License-Identifier: MIT
// quorvel.dll as a caller that loads it by name sees it: undecorated names, ordinals 1 to 13
// in alphabetical order and the later ones numbered on, and cdecl calls that leave the
// stack to the caller.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bmp_builder.h"
#include "quorvel_export_list.h"
#include "test_files.h"

// Checks a DLL's export table and calling convention from outside, through LoadLibraryA and
// GetProcAddress. The fixture loads the module afresh for each of its tests, which look the
// exports up by ordinal, by name and by decorated name. The calling test then passes each export
// an array of ints through qvCallCdecl, which reports how far the stack pointer ended up from
// where it should be, and compares results and output buffers. Calls that need a device context
// get one from DibPage. The lifetime test loads the DLL itself, because its snapshots must come
// before the load.
extern "C" int qvCallCdecl(const void *function, int count, const int *arguments,
                           int *stackDelta);

namespace {

using quorvel_exports::Export;
// Every export in ordinal order, from the .def file (the build makes this table).
const auto &kExports = quorvel_exports::kLibrary;
// kExports is a reference to an array, so sizeof gives the size of the whole array and the
// division its number of entries.
constexpr int kExportCount = sizeof kExports / sizeof kExports[0];

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("quorvel.dll");
    ASSERT_NE(module_, nullptr) << "quorvel.dll does not load";
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, and module_ is null then.
    if (module_) FreeLibrary(module_);
  }
  FARPROC byName(const char *name) { return GetProcAddress(module_, name); }
  // GetProcAddress takes an ordinal in place of a name when the pointer's value fits in the low 16
  // bits, so the number itself is cast and no string is passed.
  FARPROC byOrdinal(int ordinal) {
    return GetProcAddress(module_, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
  }
  HMODULE module_ = nullptr;
};

TEST_F(LoadedModule, EveryNameResolvesAtItsOrdinal) {
  int ordinal = 1;
  for (const Export &e : kExports) {
    // Stops at the first gap, since every later entry would be compared with the wrong ordinal.
    ASSERT_EQ(e.ordinal, ordinal) << "the ordinals run on from 1 without a gap";
    FARPROC named = byName(e.name);
    EXPECT_NE(named, nullptr) << e.name;
    EXPECT_EQ(byOrdinal(ordinal), named) << e.name << " is not ordinal " << ordinal;
    ++ordinal;
  }
  // With the table covering 1 to kExportCount, the next ordinal must be free; an export added to
  // the DLL but not to the table shows up here.
  EXPECT_EQ(byOrdinal(kExportCount + 1), nullptr) << "there is an export beyond the table";
  EXPECT_EQ(byOrdinal(0), nullptr);
}

TEST_F(LoadedModule, NoDecoratedNameResolves) {
  for (const Export &e : kExports) {
    // 32-bit decorations count the argument bytes, four for each int or pointer: five arguments
    // give "@20". The four forms tried are the cdecl underscore, the bare suffix, stdcall's
    // underscore with suffix and fastcall's leading "@".
    std::string at = "@" + std::to_string(e.argumentCount * 4);
    for (const std::string &decorated :
         {"_" + std::string(e.name), std::string(e.name) + at, "_" + std::string(e.name) + at,
          "@" + std::string(e.name) + at}) {
      EXPECT_EQ(byName(decorated.c_str()), nullptr) << decorated;
    }
  }
}

// A memory device context on a small DIB section, so that the overlays draw somewhere.
class DibPage {
 public:
  DibPage() {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 200;
    // A negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -200;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~DibPage() {
    // The bitmap has to leave the device context before it is deleted, and the context goes last.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

TEST_F(LoadedModule, CallerRemovesExactlyTheDocumentedArguments) {
  DibPage page;
  // Handles and pointers travel as ints to fit qvCallCdecl's argument array, which keeps their
  // full value only where pointers have 32 bits.
  const int hdc = static_cast<int>(reinterpret_cast<INT_PTR>(page.dc()));
  auto text = [](const void *s) { return static_cast<int>(reinterpret_cast<INT_PTR>(s)); };
  std::string bmp = testing_support::outputPath("thunk-ean13.bmp");
  std::string yubin = testing_support::outputPath("thunk-yubin.bmp");
  char code[32] = "                       ";
  // Both buffers are longer than the pictures they receive (322 and 1070 bytes), and the 0xEE
  // filling shows afterwards whether a call wrote past its picture.
  std::vector<unsigned char> ean13(400, 0xEE), customer(1100, 0xEE);
  const std::vector<unsigned char> picture =
      testing_support::makeMonoBmp(16, 4, [](int x, int) { return x % 3 == 0; });
  // 緑町 in code page 932 and in UTF-8.
  const char midoriAnsi[] = "\x97\xCE\x92\xAC", midoriUtf8[] = "\xE7\xB7\x91\xE7\x94\xBA";
  // The address starts with the town name that is also passed as an argument of its own. The
  // expected data holds only what follows it, without the space: "3-1-1B101" after the postcode.
  const std::string fullAnsi = std::string(midoriAnsi) + "3-1-1 B101";
  const std::string fullUtf8 = std::string(midoriUtf8) + "3-1-1 B101";
  char data[4][32] = {};

  // Arguments that make each call do its work; an export without an entry here is called
  // with zeros (null pointers and a null device context), which it must refuse cleanly.
  const std::map<std::string, std::vector<int>> arguments = {
      {"barcode01", {text("490123456789"), 1, 10, 3, text(bmp.c_str())}},
      {"createdc01", {text("no such printer here"), 9, 1, 1, 0}},
      {"overlaybmp", {hdc, 10, 10, 100, 100, text("missing-file.bmp")}},
      {"overlaycircle", {hdc, 10, 10, 100, 100, 0, 0, 0, 30}},
      {"overlayline", {hdc, 10, 10, 100, 100, 0, 0, 0, 30}},
      {"overlaypie", {hdc, 10, 10, 100, 100, 255, 0, 0, 0, 900, 0, 0, 0, 30}},
      {"overlayrect", {hdc, 10, 10, 100, 100, 255, 255, 0, 0, 0, 0, 30}},
      {"overlayrrect", {hdc, 10, 10, 100, 100, 20, 20, 0, 0, 0, 30}},
      {"overlaytext",
       {hdc, 10, 10, text("abc"), 0, 0, 0, text("Arial"), 100, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"overlaytextu",
       {hdc, 10, 10, text("abc"), 0, 0, 0, text("Arial"), 100, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"startdoc01", {hdc, text("stack check")}},
      {"yubar00", {text("263-0023"), text(code)}},
      {"yubar01", {text("263-0023"), text(yubin.c_str())}},
      {"barcode02",
       {text("490123456789"), 1, 10, 3, text(ean13.data()), static_cast<int>(ean13.size())}},
      {"overlaybmp02",
       {hdc, 10, 10, 100, 100, text(picture.data()), static_cast<int>(picture.size())}},
      {"yubar02", {text("263-0023"), text(customer.data()), static_cast<int>(customer.size())}},
      {"yubardata01", {text("2630023"), text("3-1-1"), text(data[0]), 32}},
      {"yubardata01u", {text("263-0023"), text("3-1-1 B101"), text(data[1]), 32}},
      {"yubardata02", {text("2630023"), text(fullAnsi.c_str()), text(midoriAnsi), text(data[2]), 32}},
      {"yubardata02u",
       {text("2630023"), text(fullUtf8.c_str()), text(midoriUtf8), text(data[3]), 32}}};
  // What each call returns, where the result says that the arguments arrived in order.
  const std::vector<std::pair<const char *, int>> results = {
      {"barcode01", 4},   {"yubar01", 0},      {"barcode02", 4},   {"yubar02", 0},
      {"yubardata01", 0}, {"yubardata01u", 0}, {"yubardata02", 0}, {"yubardata02u", 0}};

  for (const Export &e : kExports) {
    const auto given = arguments.find(e.name);
    const std::vector<int> values =
        given != arguments.end() ? given->second : std::vector<int>(e.argumentCount, 0);
    // The lists above are written by hand; a wrong length would make qvCallCdecl read past the
    // vector or leave arguments out.
    ASSERT_EQ(static_cast<int>(values.size()), e.argumentCount) << e.name;
    FARPROC function = byName(e.name);
    ASSERT_NE(function, nullptr) << e.name;
    // Starts at a value other than 0, so that the check below cannot pass unless the helper has
    // stored its measurement.
    int delta = 12345;
    const int result = qvCallCdecl(reinterpret_cast<const void *>(function), e.argumentCount,
                                   values.data(), &delta);
    // A function that removed its own arguments would fail here: with five of them the stack would
    // be off by 20 bytes.
    EXPECT_EQ(delta, 0) << e.name << " moved the caller's stack by " << delta << " bytes";
    // Exports without an entry in results are checked for the stack only. The 4 expected from the
    // barcode calls equals the EAN-13 check digit of 490123456789: 24 + 3 x 34 = 126, and 4 more
    // make 130.
    for (const auto &expected : results) {
      if (std::string(expected.first) == e.name) {
        EXPECT_EQ(result, expected.second) << e.name;
      }
    }
  }
  EXPECT_STREQ(code, "263-0023dddddddddddde");
  EXPECT_STREQ(data[0], "26300233-1-1");
  // Three different inputs must end in the same text: a postcode with or without its hyphen, and
  // an address with or without the town, in either encoding.
  for (int i = 1; i < 4; ++i) EXPECT_STREQ(data[i], "26300233-1-1B101") << i;
  // The pictures in memory are the files' bytes, followed by what the buffers held.
  const std::vector<unsigned char> ean13File = testing_support::readFile(bmp);
  const std::vector<unsigned char> customerFile = testing_support::readFile(yubin);
  // The sizes are asserted first because the comparisons below read as many bytes from the memory
  // buffers as the files have.
  ASSERT_EQ(ean13File.size(), 322u);
  ASSERT_EQ(customerFile.size(), 1070u);
  EXPECT_TRUE(std::equal(ean13File.begin(), ean13File.end(), ean13.begin()));
  // Index 322 is the first byte behind the picture.
  EXPECT_EQ(ean13[322], 0xEE);
  EXPECT_TRUE(std::equal(customerFile.begin(), customerFile.end(), customer.begin()));
  EXPECT_EQ(customer[1070], 0xEE);
  // startdoc01 was called on this device context, so a job it may have begun is cancelled before
  // DibPage deletes the context.
  AbortDoc(page.dc());
}

// The counter's address arrives in the LPARAM, and returning TRUE keeps the enumeration going to
// the last window.
BOOL CALLBACK countOwnWindow(HWND window, LPARAM counter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) ++*reinterpret_cast<int *>(counter);
  return TRUE;
}

// EnumWindows also reports hidden windows, so one that the DLL created without showing it would be
// counted.
int ownTopLevelWindows() {
  int count = 0;
  EnumWindows(countOwnWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

std::vector<std::string> filesHere() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
  // asked for.
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Takes the default printer, the working directory's names and the window count before loading,
// and compares them after unloading. It does without the LoadedModule fixture, which would have
// loaded the DLL before the first snapshot.
TEST(ModuleLifetime, LoadingAndUnloadingLeavesNoTrace) {
  char before[256], after[256];
  GetProfileStringA("windows", "device", "(none)", before, sizeof before);
  std::vector<std::string> filesBefore = filesHere();
  int windowsBefore = ownTopLevelWindows();

  HMODULE module = LoadLibraryA("quorvel.dll");
  ASSERT_NE(module, nullptr);
  // Asserted because the comparisons below are about the state after the unload.
  ASSERT_TRUE(FreeLibrary(module));

  GetProfileStringA("windows", "device", "(none)", after, sizeof after);
  EXPECT_STREQ(after, before);
  // Compares the names in the order the search returned them, not as sorted sets.
  EXPECT_EQ(filesHere(), filesBefore);
  EXPECT_EQ(ownTopLevelWindows(), windowsBefore);
}

}  // namespace
