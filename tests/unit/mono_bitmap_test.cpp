// SPDX-License-Identifier: MIT
// The file image behind both barcode writers: header bytes, rows, refusal of sizes that
// cannot be a file, and saving.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "barcode/barcode_images.h"
#include "barcode/mono_bitmap.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<unsigned char>;
using quorvel::MonoBitmap;

// Each pair of hex digits becomes one byte, and the blanks between pairs only help reading. The
// digits must come in complete pairs: p moves two characters at a time, so a lone last digit would
// carry it past the terminator.
Bytes hex(const char *text) {
  Bytes bytes;
  for (const char *p = text; *p;) {
    while (*p == ' ') ++p;
    // Blanks at the end of the text leave p on the terminator, where there is no pair left to
    // convert.
    if (!*p) break;
    bytes.push_back(static_cast<unsigned char>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

// Returns a copy, so the bytes can still be compared after the image itself is released or saved.
Bytes imageBytes(const MonoBitmap *image) { return Bytes(image->bytes, image->bytes + image->size); }

// The running test's name goes into the file name, which keeps the tests of this file from sharing
// an output. current_test_info() is null outside a running test, so call this only from a test
// body.
std::string testPath() {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return testing_support::outputPath(std::string("mono-") + info->name() + ".bmp");
}

TEST(MonoBitmapImage, CustomerBarcodeGeometryHeader) {
  // 282 pixels at one bit each need 35.25 bytes, so 36 is the smallest whole-byte stride, and it
  // is also a multiple of 4 as BMP rows require. The size is then 62 + 28 x 36 = 1070.
  MonoBitmap *image = quorvel::monoBitmapCreate(282, 28, 36);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->size, 1070u);
  const Bytes b = imageBytes(image);
  // Header numbers are little-endian: 2E 04 is 0x042E = 1070, the file size. Below, 1A 01 is 282,
  // the width, and 1C is 28, the height.
  EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 6), hex("2E 04 00 00"));
  EXPECT_EQ(Bytes(b.begin() + 18, b.begin() + 22), hex("1A 01 00 00"));
  EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 26), hex("1C 00 00 00"));
  quorvel::monoBitmapRelease(image);
}

TEST(MonoBitmapImage, EveryHeaderByteOf136By13AndAllPixelsWhite) {
  MonoBitmap *image = quorvel::monoBitmapCreate(136, 13, 20);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->size, 322u);
  const Bytes b = imageBytes(image);
  // 42 01 is the size 322 = 62 + 13 x 20, 3E is the offset 62 where the rows begin, 88 is the
  // width 136 and 0D the height 13. These 30 bytes, the 16 zeros and the 16 bytes of palette make
  // up the 62 compared.
  Bytes expected = hex("42 4D 42 01 00 00 00 00 00 00 3E 00 00 00 28 00 00 00 88 00 00 00 0D 00 00 00 "
                       "01 00 01 00");
  expected.insert(expected.end(), 16, 0);
  const Bytes palette = hex("02 00 00 00 00 00 00 00 FF FF FF 00 00 00 00 00");
  expected.insert(expected.end(), palette.begin(), palette.end());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 62), expected);
  // The first palette colour is FF FF FF, so a zero bit is a white pixel and a new image must have
  // zeros in all 260 row bytes.
  EXPECT_EQ(Bytes(b.begin() + 62, b.end()), Bytes(322 - 62, 0));
  quorvel::monoBitmapRelease(image);
}

TEST(MonoBitmapImage, StoredRowsFollowEachOtherFromOffset62) {
  MonoBitmap *image = quorvel::monoBitmapCreate(232, 192, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size, 6206u);
  // Takes both ends and a row between them. Row 191 starts at 62 + 6112 = 6174, and its 32 bytes
  // end exactly at the size 6206.
  for (int r : {0, 1, 100, 191})
    EXPECT_EQ(quorvel::monoBitmapRow(image, r) - image->bytes, 62 + 32 * r) << "row " << r;
  quorvel::monoBitmapRelease(image);
}

struct ImpossibleSize {
  int width, height, stride;
};

class MonoBitmapRefused : public ::testing::TestWithParam<ImpossibleSize> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ImpossibleSize; without it a failing case is shown as raw bytes.
void PrintTo(const ImpossibleSize &s, std::ostream *os) {
  *os << s.width << "x" << s.height << " stride " << s.stride;
}

TEST_P(MonoBitmapRefused, GivesNullInsteadOfAWrongSizedBlock) {
  const ImpossibleSize &s = GetParam();
  EXPECT_EQ(quorvel::monoBitmapCreate(s.width, s.height, s.stride), nullptr);
}

// The last sizes catch different overflows. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and
// would pass as a 62-byte file. 2 x INT_MAX is 4,294,967,294, which still fits, and only the added
// 62 takes it past the limit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MonoBitmapRefused,
    ::testing::Values(ImpossibleSize{0, 10, 4}, ImpossibleSize{10, 0, 4},
                      ImpossibleSize{10, 10, 0}, ImpossibleSize{-1, 10, 4},
                      ImpossibleSize{10, -1, 4}, ImpossibleSize{10, 10, -4},
                      ImpossibleSize{100, 1, 4},  // a row of 4 bytes cannot hold 100 pixels
                      // 62 + stride x height beyond the 32-bit file size field
                      ImpossibleSize{INT_MAX, INT_MAX, INT_MAX},
                      ImpossibleSize{8, INT_MAX, 4}, ImpossibleSize{8, 65536, 65536},
                      ImpossibleSize{8, 2, INT_MAX}));

TEST(MonoBitmapSave, NullImageOrNameGivesMinusOne) {
  EXPECT_EQ(quorvel::monoBitmapSave(nullptr, testPath().c_str()), -1);
  EXPECT_FALSE(testing_support::fileExists(testPath()));
  EXPECT_EQ(quorvel::monoBitmapSave(quorvel::monoBitmapCreate(8, 1, 4), nullptr), -1);
}

TEST(MonoBitmapSave, WritesExactlyTheImageOverALongerFile) {
  const std::string path = testPath();
  // The old file is longer than the 1070 bytes of the image, so a save that did not truncate would
  // leave 2930 bytes of 0xAA behind.
  testing_support::writeFile(path, Bytes(4000, 0xAA));
  MonoBitmap *image = quorvel::monoBitmapCreate(282, 28, 36);
  ASSERT_NE(image, nullptr);
  // Byte 35 of row 27 is the last of the file (62 + 27 x 36 + 35 = 1069). Setting it makes a lost
  // or misplaced end visible among the zeros.
  quorvel::monoBitmapRow(image, 27)[35] = 0x80;
  // Taken before the save, since image is not touched again after it.
  const Bytes expected = imageBytes(image);
  EXPECT_EQ(quorvel::monoBitmapSave(image, path.c_str()), 0);
  EXPECT_EQ(testing_support::readFile(path), expected);
}

TEST(MonoBitmapSave, MissingFolderGivesMinusOneAndCreatesNothing) {
  const std::string path = testing_support::outputPath("no-such-folder/mono.bmp");
  EXPECT_EQ(quorvel::monoBitmapSave(quorvel::monoBitmapCreate(8, 1, 4), path.c_str()), -1);
  EXPECT_FALSE(testing_support::fileExists(path));
}

// The pictures built in memory are the files the writers save.
TEST(BarcodeImages, BuiltInMemoryWithTheWritersResults) {
  MonoBitmap *image = nullptr;
  EXPECT_EQ(quorvel::customerBarcodeImage("263-0023", &image), 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size, 1070u);
  quorvel::monoBitmapRelease(image);
  // 21 characters are one more than the barcode data may have. image still holds the released
  // pointer here, so the null check that follows proves that a refusal overwrites it.
  EXPECT_EQ(quorvel::customerBarcodeImage("123456789012345678901", &image), -1);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(quorvel::customerBarcodeImage("a", &image), -2);
  EXPECT_EQ(image, nullptr);

  EXPECT_EQ(quorvel::ean13Image("490123456789", 2, 10, 3, &image), 4);
  ASSERT_NE(image, nullptr);
  // 13 rows (10 of bars and 3 of guard extension) of 32 bytes, the stride for 232 pixels, give 62
  // + 416 = 478.
  EXPECT_EQ(image->size, 478u);
  quorvel::monoBitmapRelease(image);
  EXPECT_EQ(quorvel::ean13Image("49012345678", 2, 10, 3, &image), -2);
  EXPECT_EQ(image, nullptr);
}

}  // namespace
