// SPDX-License-Identifier: MIT
// A mailing printed from the DLL under Wine: a small replayer of the library calls that
// `quorvel merge --calls` wrote for the sample labels (tests/data/sample-labels.calls), each
// page between StartPage and EndPage of one print job on the CUPS queue QuorvelPDF, with the
// barcode pictures made in memory by yubar02 and drawn by overlaybmp02.  The job must arrive
// as one file with every page.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quorvel.h"
#include "test_files.h"
#include "win32/queue_files.h"

namespace {

const char kQueue[] = "QuorvelPDF";

// One call of the file: its name and arguments, strings as the bytes to pass.
struct Call {
  std::string name;
  std::vector<int> n;             // integers by position
  std::vector<std::string> s;     // strings by position
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into its name and arguments; false when it is malformed.
bool parseCall(const std::string &line, Call &call) {
  size_t i = line.find(' ');
  call.name = line.substr(0, i);
  call.n.clear();
  call.s.clear();
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      std::string text;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
          text += line[i];
          continue;
        }
        const char e = line[++i];
        if (e == 'x' && i + 2 < line.size()) {
          text += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
          i += 2;
        } else {
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      }
      if (i >= line.size()) return false;
      ++i;
      call.s.push_back(text);
      call.n.push_back(0);
    } else {
      const size_t end = line.find(' ', i);
      call.n.push_back(std::atoi(line.substr(i, end - i).c_str()));
      call.s.emplace_back();
      i = end;
    }
  }
  return true;
}

// Runs one call on the device context; false for a call it does not know or that failed.
bool runCall(HDC dc, const Call &c, std::map<std::string, std::vector<unsigned char>> &pictures) {
  const std::vector<int> &n = c.n;
  auto s = [&](size_t i) { return c.s[i].c_str(); };
  if (c.name == "yubar01" || c.name == "barcode01") {
    std::vector<unsigned char> &picture = pictures[c.name == "yubar01" ? c.s[1] : c.s[4]];
    const bool customer = c.name == "yubar01";
    const int size = customer ? yubar02(s(0), nullptr, 0) : barcode02(s(0), n[1], n[2], n[3], nullptr, 0);
    if (size <= 0) return false;
    picture.resize(size);
    const int made = customer ? yubar02(s(0), picture.data(), size)
                              : barcode02(s(0), n[1], n[2], n[3], picture.data(), size);
    return made >= 0;
  }
  if (c.name == "overlaybmp") {
    auto found = pictures.find(c.s[4]);
    if (found == pictures.end()) return false;
    overlaybmp02(dc, n[0], n[1], n[2], n[3], found->second.data(), static_cast<int>(found->second.size()));
  } else if (c.name == "overlaytextu") {
    overlaytextu(dc, n[0], n[1], s(2), n[3], n[4], n[5], s(6), n[7], n[8], n[9], n[10], n[11], n[12],
                 n[13], n[14], n[15]);
  } else if (c.name == "overlaytext") {
    overlaytext(dc, n[0], n[1], s(2), n[3], n[4], n[5], s(6), n[7], n[8], n[9], n[10], n[11], n[12],
                n[13], n[14], n[15]);
  } else if (c.name == "overlayrect") {
    overlayrect(dc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10]);
  } else if (c.name == "overlayline") {
    overlayline(dc, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  } else {
    return false;
  }
  return true;
}

// Page objects of a PDF file ("/Type /Page" or "/Type/Page", not the page tree's "/Pages"),
// once the trailer shows that the file is whole; -1 before that.
int pageObjects(const std::string &path) {
  const std::vector<unsigned char> bytes = testing_support::readFile(path);
  const std::string text(bytes.begin(), bytes.end());
  if (text.find("%%EOF") == std::string::npos) return -1;
  int pages = 0;
  for (const char *key : {"/Type /Page", "/Type/Page"}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const char after = at + std::strlen(key) < text.size() ? text[at + std::strlen(key)] : ' ';
      if (after != 's') ++pages;
    }
  }
  return pages;
}

TEST(WineMailing, SampleLabelsPrintAsOneJobOfThreePages) {
  const char *out = std::getenv("QUORVEL_CUPS_OUT");
  if (!out || !*out) GTEST_SKIP() << "QUORVEL_CUPS_OUT is not set (see tests/cups-fixture.sh)";
  char entry[256];
  GetProfileStringA("devices", kQueue, "", entry, sizeof entry);
  if (!entry[0]) GTEST_SKIP() << "Wine knows no printer " << kQueue;

  const std::vector<unsigned char> file =
      testing_support::readFile(testing_support::sourcePath("tests/data/sample-labels.calls"));
  ASSERT_FALSE(file.empty());
  const std::string text(file.begin(), file.end());

  const FILETIME started = testing_support::timeBeforeNow();

  HDC dc = createdc01(kQueue, DMPAPER_A4, DMORIENT_PORTRAIT, DMDUP_SIMPLEX, 0);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(startdoc01(dc, "mailing-wine-labels"), 0);
  std::map<std::string, std::vector<unsigned char>> pictures;
  int pages = 0;
  bool pageOpen = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#' || line.compare(0, 6, "sheet ") == 0) continue;
    if (line.compare(0, 5, "page ") == 0) {
      if (pageOpen) {
        ASSERT_GT(EndPage(dc), 0);
      }
      ASSERT_GT(StartPage(dc), 0);
      pageOpen = true;
      ++pages;
      pictures.clear();
      continue;
    }
    Call call;
    ASSERT_TRUE(parseCall(line, call)) << line;
    ASSERT_TRUE(pageOpen) << line;
    EXPECT_TRUE(runCall(dc, call, pictures)) << line;
  }
  if (pageOpen) {
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(pages, 3);

  const std::string folder = testing_support::folderOnZ(out);
  std::vector<testing_support::QueueFile> files;
  int printed = -1;
  for (int i = 0; i < 300 && printed < 0; ++i) {
    Sleep(100);
    files = testing_support::filesWrittenAfter(folder, started, "mailing-wine-labels");
    if (files.size() == 1) printed = pageObjects(files[0].path);
  }
  ASSERT_EQ(files.size(), 1u) << "expected one job's file in " << folder;
  EXPECT_EQ(printed, 3) << files[0].path;
}

}  // namespace
