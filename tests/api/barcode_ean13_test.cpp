// SPDX-License-Identifier: MIT
// The EAN-13 picture written by barcode01.
#include <gtest/gtest.h>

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

// One stored pixel row at module width 1. The picture is 136 pixels wide, which is 17 bytes padded
// to a stride of 20. Three zero bytes make 24 white pixels, then 95 modules follow, leaving 17
// white pixels on the right. A set bit is black, and the highest bit of a byte is its leftmost
// pixel.
const Bytes kBarRow1 = hex("00 00 00 A2 D3 99 26 84 EA A7 50 89 23 A5 CA 00 00 00 00 00");
// Only the start, centre and end guard bars are black here. Centre modules 46 and 48 land on
// pixels 24 + 46 = 70 and 72, so the pattern crosses a byte boundary: 02 in byte 8 and 80 in byte
// 9. The end guard, modules 92 and 94, gives 0A in byte 14.
const Bytes kGuardRow1 = hex("00 00 00 A0 00 00 00 00 02 80 00 00 00 00 0A 00 00 00 00 00");
// At module width 2 each module takes two pixels, but the left margin stays at 24 pixels. That
// gives 24 + 190 + 18 = 232 pixels, or 29 bytes padded to 32.
const Bytes kBarRow2 = hex(
    "00 00 00 CC 0C F3 0F C3 C3 0C 3C C0 30 FC CC CC 3F 33 00 C0 C3 0C 0F CC 33 F0 CC 00 00 00 "
    "00 00");
// The same guard bars as in kGuardRow1, doubled. Centre module 46 starts at pixel 24 + 2 * 46 =
// 116, which is 0C in byte 14, and module 48 at pixel 120, which is C0 in byte 15.
Bytes guardRow2() {
  Bytes row(32, 0);
  row[3] = 0xCC;
  row[14] = 0x0C;
  row[15] = 0xC0;
  row[26] = 0xCC;
  return row;
}

struct WorkedCase {
  int moduleWidth;
  int width, stride;
  size_t fileSize;
  Bytes barRow, guardRow;
};

void PrintTo(const WorkedCase &c, std::ostream *os) { *os << "moduleWidth " << c.moduleWidth; }

class Ean13WorkedExample : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(Ean13WorkedExample, HeaderGuardRowsAndBarRows) {
  const WorkedCase &c = GetParam();
  const std::string path = testFile();
  // The result is the check digit. The weights 1 and 3 alternate from the left: 24 + 3 * 34 = 126,
  // and 4 brings that to a multiple of ten.
  ASSERT_EQ(barcode01("490123456789", c.moduleWidth, 10, 3, path.c_str()), 4);
  const Picture p = readPicture(path);
  // The size must match before the header bytes are taken, because the iterator range below needs
  // at least 62 bytes.
  ASSERT_EQ(p.file.size(), c.fileSize);
  EXPECT_EQ(Bytes(p.file.begin(), p.file.begin() + 62), expectedHeader(c.width, 13, c.stride));
  // Rows are stored from the bottom up, so the three rows of the guard extension come first and
  // the ten bar rows after them.
  for (int r = 0; r < 13; ++r) EXPECT_EQ(p.row(r), r < 3 ? c.guardRow : c.barRow) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(ModuleWidths, Ean13WorkedExample,
                         ::testing::Values(WorkedCase{1, 136, 20, 322, kBarRow1, kGuardRow1},
                                           WorkedCase{2, 232, 32, 478, kBarRow2, guardRow2()}));

// The header is spelled out byte by byte instead of being built by expectedHeader, so a mistake in
// that helper can't hide one in the writer. For instance, 42 01 00 00 is the file size 322, 88 is
// the width 136 and 0D is the height 13.
TEST(Ean13, FileOfThirteenRowsBeginsWithTheDocumentedBytes) {
  const std::string path = testFile();
  ASSERT_EQ(barcode01("490123456789", 1, 10, 3, path.c_str()), 4);
  const Bytes file = readFile(path);
  ASSERT_GE(file.size(), 62u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 62),
            hex("42 4D 42 01 00 00 00 00 00 00 3E 00 00 00 28 00 00 00 88 00 00 00 0D 00 00 00 "
                "01 00 01 00") +
                repeat(0, 16) + hex("02 00 00 00 00 00 00 00 FF FF FF 00 00 00 00 00"));
}

// Clamping of the three numbers, seen in the picture's geometry.
struct SizeCase {
  // The first three numbers go to the call as they are, and the other three describe the picture
  // after clamping. Module width is held to 1 ... 2, bar height to 1 ... 128 and guard extension
  // to 0 ... 64, so {2, 10, 200} must draw 10 bar rows and 64 guard rows.
  int moduleWidth, barHeight, guardExtension;
  int width, barRows, guardRows;
};

void PrintTo(const SizeCase &c, std::ostream *os) {
  *os << "(" << c.moduleWidth << ", " << c.barHeight << ", " << c.guardExtension << ")";
}

class Ean13Sizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Ean13Sizes, AreClampedIntoRange) {
  const SizeCase &c = GetParam();
  const std::string path = testFile();
  ASSERT_EQ(barcode01("490123456789", c.moduleWidth, c.barHeight, c.guardExtension, path.c_str()),
            4);
  const Picture p = readPicture(path);
  // Only two widths can occur, so the width alone selects the stride here and the expected rows
  // below.
  const int stride = c.width == 136 ? 20 : 32;
  const int height = c.barRows + c.guardRows;
  ASSERT_EQ(p.file.size(), static_cast<size_t>(62 + stride * height));
  EXPECT_EQ(Bytes(p.file.begin(), p.file.begin() + 62), expectedHeader(c.width, height, stride));
  const Bytes bar = c.width == 136 ? kBarRow1 : kBarRow2;
  const Bytes guard = c.width == 136 ? kGuardRow1 : guardRow2();
  for (int r = 0; r < height; ++r)
    ASSERT_EQ(p.row(r), r < c.guardRows ? guard : bar) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(
    Clamping, Ean13Sizes,
    ::testing::Values(SizeCase{0, 10, 3, 136, 10, 3}, SizeCase{-5, 10, 3, 136, 10, 3},
                      SizeCase{3, 10, 3, 232, 10, 3}, SizeCase{100, 10, 3, 232, 10, 3},
                      SizeCase{1, 0, 3, 136, 1, 3}, SizeCase{1, -3, 3, 136, 1, 3},
                      SizeCase{1, 1, 0, 136, 1, 0}, SizeCase{2, 1000, 0, 232, 128, 0},
                      SizeCase{1, 127, 2, 136, 127, 2}, SizeCase{1, 10, 0, 136, 10, 0},
                      SizeCase{1, 10, 65, 136, 10, 64}, SizeCase{2, 10, 200, 232, 10, 64},
                      SizeCase{1, 10, 63, 136, 10, 63},
                      // A negative extension counts as none.
                      SizeCase{1, 10, -1, 136, 10, 0}, SizeCase{2, 5, -1000, 232, 5, 0},
                      SizeCase{2, 128, 64, 232, 128, 64}));

// Both heights at their upper limits with the wide modules: 62 + 32 * (128 + 64) = 6206.
TEST(Ean13, LargestPictureIs6206Bytes) {
  const std::string path = testFile();
  ASSERT_EQ(barcode01("000000000000", 2, 128, 64, path.c_str()), 0);
  EXPECT_EQ(readFile(path).size(), 6206u);
}

struct CheckCase {
  const char *digits;
  int result;
  // Digits of a normal call that draws the same picture (nullptr: not compared).
  const char *samePictureAs;
};

void PrintTo(const CheckCase &c, std::ostream *os) {
  *os << '"';
  for (const char *d = c.digits; *d; ++d) {
    // The cast keeps bytes from 0x80 up out of the negative range, where the comparison and the
    // shift for the two hex digits would go wrong.
    const unsigned char u = static_cast<unsigned char>(*d);
    if (u < 0x80) {
      *os << *d;
    } else {
      const char *hexDigits = "0123456789ABCDEF";
      *os << '<' << hexDigits[u >> 4] << hexDigits[u & 15] << '>';
    }
  }
  *os << '"';
}

class Ean13Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Ean13Check, ValueAndPicture) {
  const CheckCase &c = GetParam();
  const std::string path = testFile();
  ASSERT_EQ(barcode01(c.digits, 2, 20, 4, path.c_str()), c.result) << c.digits;
  if (!c.samePictureAs) return;
  const std::string other = testFile("-other");
  // The result is left unchecked because it may differ from the case's own: "A00000000000" returns
  // 3, while its reference "0000000000003" returns 0 and only draws the 3.
  barcode01(c.samePictureAs, 2, 20, 4, other.c_str());
  EXPECT_EQ(readFile(path), readFile(other)) << c.digits << " draws like " << c.samePictureAs;
}

// The odd results fit ten minus a remainder that keeps its sign, as in C++. 'A' counts 65 - 48 =
// 17, which leaves 7 and gives 3. For T = -72 the remainder is -2, giving 12, and for T = -49 it
// is -9, giving 19.
INSTANTIATE_TEST_SUITE_P(
    Digits, Ean13Check,
    ::testing::Values(
        CheckCase{"490123456789", 4, nullptr}, CheckCase{"000000000000", 0, nullptr},
        CheckCase{"978030640615", 7, nullptr}, CheckCase{"400638133393", 1, nullptr},
        CheckCase{"590123412345", 7, nullptr}, CheckCase{"999999999999", 4, nullptr},
        // A letter counts by its character code; non-digits are drawn as 0.
        CheckCase{"A00000000000", 3, "0000000000003"},
        // Twelve '-' count -3 each: T = -72, and the check "character" is drawn as 0.
        CheckCase{"------------", 12, "000000000000"},
        // A byte from 0x80 up counts as a negative number: 0xFF is -1 - 48, T = -49.
        CheckCase{"\xFF" "00000000000", 19, "000000000000"},
        // A thirteenth character takes the check digit's place; the computed value is returned.
        CheckCase{"4901234567894", 4, "490123456789"}, CheckCase{"0000000000003", 0, nullptr},
        // A fourteenth character is not drawn.
        CheckCase{"49012345678945", 4, "490123456789"}));

// A picture made by a normal call, drawn at a thirteenth character of its own choosing.
TEST(Ean13, ThirteenthCharacterIsDrawnInTheCheckDigitsPlace) {
  const std::string a = testFile("-a");
  const std::string b = testFile("-b");
  // Both calls return 4, since the result is computed from the first twelve digits even when a 5
  // is drawn. The guard extension is 0 so that stored row 0 is a bar row; a guard row would show
  // no digits to compare.
  ASSERT_EQ(barcode01("4901234567895", 1, 10, 0, a.c_str()), 4);
  ASSERT_EQ(barcode01("490123456789", 1, 10, 0, b.c_str()), 4);
  const Picture pa = readPicture(a), pb = readPicture(b);
  // Only the last right-hand character (modules 85 ... 91, pixels 109 ... 115) differs.
  for (int x = 0; x < 136; ++x) {
    const bool inLast = x >= 24 + 85 && x <= 24 + 91;
    if (inLast) continue;
    EXPECT_EQ(pa.black(x, 0), pb.black(x, 0)) << "pixel " << x;
  }
  // Without this check, two identical pictures would also pass the loop above.
  EXPECT_NE(pa.row(0), pb.row(0));
}

struct BadInput {
  const char *digits;
  int result;
};

void PrintTo(const BadInput &c, std::ostream *os) {
  // Streaming a null char pointer is undefined, so the null case needs its own text.
  if (c.digits) *os << '"' << c.digits << '"'; else *os << "null";
}

class Ean13Refused : public ::testing::TestWithParam<BadInput> {};

TEST_P(Ean13Refused, WritesNoFile) {
  const std::string path = testFile();
  // The refusal has to come before the file is opened for writing, as opening would already empty
  // it. Lengths 11 and 15 are the nearest ones refused on either side of the accepted 12 ... 14.
  writeFile(path, sentinel());
  EXPECT_EQ(barcode01(GetParam().digits, 2, 60, 5, path.c_str()), GetParam().result);
  EXPECT_EQ(readFile(path), sentinel());
}

INSTANTIATE_TEST_SUITE_P(Lengths, Ean13Refused,
                         ::testing::Values(BadInput{"", -2}, BadInput{"4", -2},
                                           BadInput{"49012345678", -2},
                                           BadInput{"490123456789012", -2},
                                           BadInput{"49012345678901234567890123456789", -2},
                                           BadInput{nullptr, -2}));

// A bad file name gives -1, distinct from the -2 for bad digits. The digits here are valid, so
// only the name can be the cause.
TEST(Ean13, FileThatCannotBeOpenedGivesMinusOneAndCreatesNothing) {
  const std::string path = outputPath("no-such-folder/ean13.bmp");
  EXPECT_EQ(barcode01("490123456789", 1, 10, 3, path.c_str()), -1);
  EXPECT_FALSE(fileExists(path));
  EXPECT_EQ(barcode01("490123456789", 1, 10, 3, nullptr), -1);
}

TEST(Ean13, ReplacesTheWholeContentOfALongerFile) {
  const std::string path = testFile();
  // 8000 bytes is more than the largest picture, so any old content left behind would show in the
  // size.
  writeFile(path, Bytes(8000, 0x55));
  ASSERT_EQ(barcode01("490123456789", 1, 10, 3, path.c_str()), 4);
  EXPECT_EQ(readFile(path).size(), 322u);
}

}  // namespace
