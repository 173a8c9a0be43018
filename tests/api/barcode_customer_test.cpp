// SPDX-License-Identifier: MIT
// The customer barcode picture written by yubar01.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "barcode_test_helpers.h"
#include "quorvel.h"
#include "test_files.h"

namespace {

using namespace barcode_test;
using testing_support::fileExists;
using testing_support::outputPath;
using testing_support::readFile;
using testing_support::writeFile;

// Checks the one-bit picture that yubar01 writes for an address, by reading the file back and
// comparing its header, rows and single pixels. Rows are stored from the bottom up, so rows 8 to
// 11 hold the lower band, 12 to 15 the middle and 16 to 19 the upper one. Bars stand 4 pixels
// apart, and the outer bands that a bar reaches into tell its kind. The bad-address tests put
// known content in the file first and expect it back unchanged.
const Bytes kLowerRow = hex(
    "00 CC CC 0C 0C CC 00 C0 C0 0C 00 CC 0C C0 0C 00 C0 0C 00 C0 0C 00 C0 0C 00 C0 0C 00 C0 0C "
    "00 C0 00 CC C0 00");
// Each hex digit is one bar position, C being two black pixels and two white ones. Every bar
// crosses the middle band, so this row does not depend on the address: 2 start bars, 21 characters
// of 3 bars and 2 stop bars make 67, which is 33 bytes of CC and one C0.
const Bytes kMiddleRow = hex("00") + repeat(0xCC, 33) + hex("C0 00");
const Bytes kUpperRow = hex(
    "00 C0 C0 C0 CC 0C C0 C0 C0 0C 00 C0 C0 CC 00 C0 0C 00 C0 0C 00 C0 0C 00 C0 0C 00 C0 0C 00 "
    "C0 0C C0 00 C0 00");

TEST(CustomerBarcode, WorkedExampleFileHeaderAndEveryRow) {
  const std::string path = testFile();
  ASSERT_EQ(yubar01("263-0023", path.c_str()), 0);
  const Picture p = readPicture(path);
  // A header of 62 bytes and 28 rows of 36; the 282 pixels need 36 bytes because BMP rows are
  // padded to a multiple of 4. A shorter file must stop the test here, before the ranges below run
  // past its end.
  ASSERT_EQ(p.file.size(), 1070u);
  EXPECT_EQ(Bytes(p.file.begin(), p.file.begin() + 62), expectedHeader(282, 28, 36));
  // The file size 1070, width 282 and height 28 spelled out in little-endian order, so these
  // fields are also checked without the header helper.
  EXPECT_EQ(hex("2E 04 00 00 1A 01 00 00 1C 00 00 00"),
            Bytes(p.file.begin() + 2, p.file.begin() + 6) +
                Bytes(p.file.begin() + 18, p.file.begin() + 26));
  for (int r = 0; r < 28; ++r) {
    Bytes expected = repeat(0, 36);
    if (r >= 8 && r <= 11) expected = kLowerRow;
    if (r >= 12 && r <= 15) expected = kMiddleRow;
    if (r >= 16 && r <= 19) expected = kUpperRow;
    EXPECT_EQ(p.row(r), expected) << "stored row " << r;
  }
}

TEST(CustomerBarcode, EmptyAddressDrawsTwentyFillersAndCheckFive) {
  const std::string path = testFile();
  ASSERT_EQ(yubar01("", path.c_str()), 0);
  const Picture p = readPicture(path);
  ASSERT_EQ(p.file.size(), 1070u);
  // Position p of a band is pixel 4p; the characters start at position 4.
  auto covered = [&](int storedRow, int position) { return p.black(4 * position, storedRow); };
  // One digit for each bar, 1 where it reaches into that band. The filler is thus a timing bar, a
  // descender and an ascender; the check character 5 is long, timing, long.
  const char *fillerUpper = "001", *fillerLower = "010";
  const char *fiveUpper = "101", *fiveLower = "101";
  for (int k = 0; k < 21; ++k) {
    for (int b = 0; b < 3; ++b) {
      // Positions 0 and 1 are margin, 2 and 3 the start code. The check character, k = 20, takes
      // positions 64 to 66.
      const int position = 4 + 3 * k + b;
      const char up = (k < 20 ? fillerUpper : fiveUpper)[b];
      const char low = (k < 20 ? fillerLower : fiveLower)[b];
      EXPECT_EQ(covered(16, position), up == '1') << "upper, character " << k << " bar " << b;
      EXPECT_EQ(covered(12, position), true);
      EXPECT_EQ(covered(8, position), low == '1') << "lower, character " << k << " bar " << b;
    }
  }
}

// Geometry that every picture shares, whatever the address.
class CustomerBarcodeGeometry : public ::testing::TestWithParam<const char *> {};

TEST_P(CustomerBarcodeGeometry, BarsSpanPixels8To273WithAFixedMiddleBand) {
  const std::string path = testFile();
  ASSERT_EQ(yubar01(GetParam(), path.c_str()), 0);
  const Picture p = readPicture(path);
  ASSERT_EQ(p.file.size(), 1070u);
  EXPECT_EQ(Bytes(p.file.begin(), p.file.begin() + 62), expectedHeader(282, 28, 36));
  // Values that no black pixel can leave in place, so a blank picture fails both limits below.
  int leftmost = 1000, rightmost = -1;
  for (int r = 0; r < 28; ++r) {
    // 288 is 36 bytes of 8 pixels, so the 6 padding bits after pixel 281 are searched for ink too.
    for (int x = 0; x < 288; ++x) {
      if (!p.black(x, r)) continue;
      EXPECT_TRUE(r >= 8 && r <= 19) << "ink outside the bands in row " << r;
      leftmost = std::min(leftmost, x);
      rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_EQ(leftmost, 8);
  // The last bar is at position 68, which starts at pixel 272, and is two pixels wide.
  EXPECT_EQ(rightmost, 273);
  for (int r = 12; r <= 15; ++r) EXPECT_EQ(p.row(r), kMiddleRow);
  // Each band is drawn once and copied into its four rows.
  for (int band : {8, 12, 16})
    for (int r = band + 1; r < band + 4; ++r) EXPECT_EQ(p.row(r), p.row(band));
}

INSTANTIATE_TEST_SUITE_P(Addresses, CustomerBarcodeGeometry,
                         ::testing::Values("", "263-0023", "0620020-3-2-4-5", "ZZZZZZZZZZ",
                                           "1234567890123456789Z", "ABCDEFGHIJk"));

// Bar by bar, long (L), ascender (A), descender (D) or timing bar (T), from the start code
// to the stop code, as zint encodes these addresses.  Together they use all 19 code
// characters, so every row of the bar table is drawn at least once.
struct BarsCase {
  const char *address;
  const char *bars;
};

void PrintTo(const BarsCase &c, std::ostream *os) { *os << '"' << c.address << '"'; }

class CustomerBarcodeBars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(CustomerBarcodeBars, MatchAnIndependentEncoder) {
  const std::string path = testFile();
  ASSERT_EQ(yubar01(GetParam().address, path.c_str()), 0);
  const Picture p = readPicture(path);
  ASSERT_EQ(p.file.size(), 1070u);
  // Position p is pixel 4p; stored rows 16, 12 and 8 are the upper, middle and lower band.
  std::string bars;
  // 72 positions cover all 288 pixels of a row. One without ink in the middle band must be empty
  // and adds no letter, so a missing bar shows up as a shorter string.
  for (int position = 0; position < 72; ++position) {
    const bool upper = p.black(4 * position, 16), middle = p.black(4 * position, 12),
               lower = p.black(4 * position, 8);
    if (!middle) {
      EXPECT_FALSE(upper || lower) << "position " << position;
      continue;
    }
    // The start code, for example, reaches both outer bands at position 2 and only the lower one
    // at position 3, which gives LD.
    bars += upper && lower ? 'L' : upper ? 'A' : lower ? 'D' : 'T';
  }
  EXPECT_EQ(bars, GetParam().bars);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CustomerBarcodeBars,
    ::testing::Values(
        BarsCase{"263-0023", "LDLDADALDLATLTLTTLTTLDADLATDATDATDATDATDATDATDATDATDATDATDATDAATDDL"},
        BarsCase{"1234567890ABCDE",
                 "LDLLTLDADLALADLTLDALALDADLTLLLTTDATLTTDATLLTDATLDADATDLADATLADLADDL"},
        BarsCase{"KLMNOPQRST",
                 "LDDTALTTDTALLTDTALDADTADLADTALADDTALTLDTADALDTAALDDTAADLDTATLLDALDL"},
        BarsCase{"UVWXYZ-789",
                 "LDADTLTTADTLLTADTLDAADTDLAADTLADADTLTLTLTALDADLTLLTDATDATDATDAALDDL"},
        BarsCase{"0620020-3-2-4-5",
                 "LDLTTDALLDALTTLTTLDALTTTLTDLATLTLDATLTLADTLTLTLTDATDATDATDATDALLLDL"},
        BarsCase{"0000019", "LDLTTLTTLTTLTTLTTLLTTLLTDATDATDATDATDATDATDATDATDATDATDATDATDATTLDL"},
        BarsCase{"ABCDEFGHIJ",
                 "LDDATLTTDATLLTDATLDADATDLADATLADDATLTLDATDALDATALDDATADLDATTLLTADDL"}));

TEST(CustomerBarcode, ReplacesTheWholeContentOfALongerFile) {
  const std::string path = testFile();
  // Longer than any picture, so that a write without truncation would leave the size at 5000.
  writeFile(path, Bytes(5000, 0x55));
  ASSERT_EQ(yubar01("2630023-3-1-1", path.c_str()), 0);
  EXPECT_EQ(readFile(path).size(), 1070u);
}

struct FailureCase {
  const char *address;
  int result;
};

void PrintTo(const FailureCase &c, std::ostream *os) {
  // One case has a null address, and streaming a null character pointer is undefined.
  if (c.address) *os << '"' << c.address << '"'; else *os << "null";
}

class CustomerBarcodeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CustomerBarcodeFailure, LeavesAnExistingFileUntouched) {
  const std::string path = testFile();
  // Opening the file with truncation before the address is judged would lose this content.
  writeFile(path, sentinel());
  EXPECT_EQ(yubar01(GetParam().address, path.c_str()), GetParam().result);
  EXPECT_EQ(readFile(path), sentinel());
}

INSTANTIATE_TEST_SUITE_P(BadAddresses, CustomerBarcodeFailure,
                         ::testing::Values(FailureCase{"123456789012345678901", -1},
                                           // length is judged before any character
                                           FailureCase{"o23456789012345678901", -1},
                                           FailureCase{"1234567890123456789012345", -1},
                                           FailureCase{"263-0o23", -2},
                                           FailureCase{"263-0023 ", -2},
                                           FailureCase{nullptr, -2}));

// A null path gives the same -1, and so does an address that is too long, so the result alone does
// not tell these apart.
TEST(CustomerBarcode, FileThatCannotBeOpenedGivesMinusOneAndCreatesNothing) {
  const std::string path = outputPath("no-such-folder/customer.bmp");
  EXPECT_EQ(yubar01("263-0023", path.c_str()), -1);
  EXPECT_FALSE(fileExists(path));
  EXPECT_EQ(yubar01("263-0023", nullptr), -1);
}

TEST(CustomerBarcode, SameCodeStringAsYubar00) {
  // Two addresses with the same code string draw the same picture.
  const std::string a = testFile("-a");
  // A path of its own: with a shared one the second call would overwrite the first picture, and
  // the comparison would hold for any two addresses.
  const std::string b = testFile("-b");
  // Ten letters of two code characters each fill the 20 places, so both addresses give
  // a0a1a2a3a4a5a6a7a8a9f and nothing after the J counts.
  ASSERT_EQ(yubar01("ABCDEFGHIJKLMNOPQRS", a.c_str()), 0);
  ASSERT_EQ(yubar01("ABCDEFGHIJk", b.c_str()), 0);
  EXPECT_EQ(readFile(a), readFile(b));
}

}  // namespace
