// SPDX-License-Identifier: MIT
// A fixed set of barcode files, written by every build into test-output/<platform>/samples
// so that the native library's files can be compared byte for byte with the DLL's
// (tests/compare-barcode-samples.sh).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "address_examples.h"
#include "code_page_932.h"
#include "quorvel.h"
#include "test_files.h"

#ifdef _WIN32
#include <direct.h>
#endif

namespace {

// Makes the samples folder on every call and ignores the result, since from the second call on the
// folder already exists. Only this last folder level is created.
std::string samplePath(const std::string &name, const char *extension = ".bmp") {
  const std::string path = testing_support::outputPath("samples/" + name + extension);
  const std::string folder = path.substr(0, path.rfind('/'));
#ifdef _WIN32
  _mkdir(folder.c_str());
#else
  mkdir(folder.c_str(), 0755);
#endif
  return path;
}

struct CustomerSample {
  // Becomes the file name, so it must be unique within the set or one sample overwrites another.
  const char *name;
  const char *address;
};

const CustomerSample kCustomerSamples[] = {
    {"yubin-263-0023", "263-0023"},
    {"yubin-2630023-3-1-1", "2630023-3-1-1"},
    {"yubin-0600906-1-1-E", "0600906-1-1-E"},
    {"yubin-empty", ""},
    {"yubin-0620020-3-2-4-5", "0620020-3-2-4-5"},
    {"yubin-ZZZZZZZZZZ", "ZZZZZZZZZZ"},
    {"yubin-1234567890123456789Z", "1234567890123456789Z"},
};

struct Ean13Sample {
  const char *name;
  const char *digits;
  int moduleWidth, barHeight, guardExtension;
  // The value barcode01 returns, which need not be the digit drawn: 4901234567895 returns 4 but
  // shows a 5, and the twelve dashes return 12.
  int check;
};

const Ean13Sample kEan13Samples[] = {
    {"ean13-490123456789-m1", "490123456789", 1, 10, 3, 4},
    {"ean13-490123456789-m2", "490123456789", 2, 10, 3, 4},
    {"ean13-978030640615-m1", "978030640615", 1, 60, 5, 7},
    {"ean13-978030640615-m2", "978030640615", 2, 60, 5, 7},
    {"ean13-000000000000-largest", "000000000000", 2, 128, 64, 0},
    {"ean13-A00000000000-flat", "A00000000000", 1, 1, 0, 3},
    {"ean13-dashes-negative-guard", "------------", 2, 20, -4, 12},
    {"ean13-4901234567895-m2", "4901234567895", 2, 30, 2, 4},
};

TEST(BarcodeSamples, WriteTheComparisonSet) {
  // yubar01 returns 0 on success, unlike barcode01 below, whose success value is the check digit.
  for (const CustomerSample &s : kCustomerSamples)
    EXPECT_EQ(yubar01(s.address, samplePath(s.name).c_str()), 0) << s.name;
  for (const Ean13Sample &s : kEan13Samples)
    EXPECT_EQ(barcode01(s.digits, s.moduleWidth, s.barHeight, s.guardExtension,
                        samplePath(s.name).c_str()),
              s.check)
        << s.name;
}

// The data of every worked example and rule case, from UTF-8 and from code page 932 text,
// one line each: name, form, result, data.
TEST(BarcodeSamples, WriteTheAddressDataSet) {
  // Binary mode keeps "\n" a single byte on Windows too; otherwise the files of two platforms
  // would differ in every line.
  std::FILE *out = std::fopen(samplePath("address-data", ".txt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  auto line = [out](const char *name, const char *form, int result, const char *data) {
    std::fprintf(out, "%s %s %d %s\n", name, form, result, data);
  };
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  for (const address_examples::Example &e : address_examples::kWorkedExamples) {
    // An example without a town goes through the 01 functions, one with a town through the 02
    // functions. All calls share the one data buffer, so each result is written out before the
    // next call.
    const int u = e.town ? yubardata02u(e.postal, e.address, e.town, data, sizeof data)
                         : yubardata01u(e.postal, e.address, data, sizeof data);
    line(e.name, "utf8", u, data);
    const std::string postal = testing_support::utf8ToCodePage932(e.postal);
    const std::string address = testing_support::utf8ToCodePage932(e.address);
    // The empty string only fills the variable; without a town it is not passed on.
    const std::string town = e.town ? testing_support::utf8ToCodePage932(e.town) : "";
    const int a = e.town ? yubardata02(postal.c_str(), address.c_str(), town.c_str(), data, sizeof data)
                         : yubardata01(postal.c_str(), address.c_str(), data, sizeof data);
    line(e.name, "cp932", a, data);
  }
  for (const address_examples::RuleCase &c : address_examples::kRuleCases) {
    // The call fills data while the arguments are evaluated, and line reads the text only
    // afterwards, so passing both in one expression works.
    line(c.name, "utf8", yubardata01u("1000001", c.address, data, sizeof data), data);
    const std::string text = testing_support::utf8ToCodePage932(c.address);
    // An address whose conversion comes back empty gets only its utf8 line.
    if (!text.empty()) line(c.name, "cp932", yubardata01("1000001", text.c_str(), data, sizeof data), data);
  }
  // Buffered output may reach the disk only here, so a failed write can first show up in this
  // result.
  EXPECT_EQ(std::fclose(out), 0);
}

}  // namespace
