// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_builder.h"
#include "overlay/bitmap_file_check.h"

namespace {

using testing_support::makeMonoBmp;
using testing_support::makeRgbBmp;
using testing_support::putU16;
using testing_support::putU32;
using Bytes = std::vector<unsigned char>;

// Tests the bitmap header checks on BMP files built in memory. The refusal and head tests start
// from one good 282 x 28 monochrome picture and alter its header or cut its end, while other tests
// fill in headers by hand. The offsets used throughout are those of the BMP format: 10 for the
// pixel offset, 14 for the header size, 18 and 22 for width and height, 28 for bits per pixel, 30
// for compression and 46 for the colour count.
Bytes barcodeLikeFile() {
  return makeMonoBmp(282, 28, [](int x, int) { return x % 3 == 0; });
}

quorvel::BitmapFileLayout check(const Bytes &b) {
  return quorvel::bitmapFileCheck(b.data(), b.size());
}

TEST(BitmapFileCheck, AcceptsTheLibrarysOwnBarcodeLayout) {
  const Bytes b = barcodeLikeFile();
  // The headers take 14 + 40 bytes and the two palette entries 8, so pixels start at 62. A row of
  // 282 bits fills 36 bytes once padded to a multiple of four, and 62 + 28 * 36 = 1070.
  ASSERT_EQ(b.size(), 1070u);
  const auto layout = check(b);
  EXPECT_TRUE(layout.usable);
  EXPECT_EQ(layout.pixelOffset, 62u);
  EXPECT_EQ(layout.width, 282);
  EXPECT_EQ(layout.height, 28);
}

TEST(BitmapFileCheck, AcceptsOtherUncompressedDepthsAndHeaders) {
  struct Case {
    const char *what;
    Bytes file;
  };
  Bytes topDown = makeMonoBmp(10, -40, [](int, int) { return true; });
  Bytes rgb = makeRgbBmp(3, 5, [](int, int) { return 0x123456u; });
  // 8 bits with biClrUsed 0: a full 256-entry table must follow the header.
  Bytes eight(14 + 40 + 256 * 4 + 4 * 2, 0);
  eight[0] = 'B', eight[1] = 'M';
  putU32(eight, 10, 14 + 40 + 1024);
  putU32(eight, 14, 40);
  // Three 8-bit pixels take 3 bytes, padded to 4; two such rows are the 4 * 2 bytes at the end of
  // the buffer.
  putU32(eight, 18, 3);
  putU32(eight, 22, 2);
  putU16(eight, 26, 1);
  putU16(eight, 28, 8);
  // 32 bits with a 124-byte header.
  Bytes v5(14 + 124 + 2 * 2 * 4, 0);
  v5[0] = 'B', v5[1] = 'M';
  putU32(v5, 10, 14 + 124);
  putU32(v5, 14, 124);
  putU32(v5, 18, 2);
  putU32(v5, 22, 2);
  putU16(v5, 26, 1);
  putU16(v5, 28, 32);
  const Case cases[] = {{"rows stored top first", topDown},
                        {"24 bits, rows padded", rgb},
                        {"8 bits, implied 256 colours", eight},
                        {"32 bits, 124-byte header", v5}};
  for (const Case &c : cases) {
    const auto layout = check(c.file);
    EXPECT_TRUE(layout.usable) << c.what;
  }
  // The height keeps its sign in the layout, so a caller can tell the row order from it.
  EXPECT_EQ(check(topDown).height, -40);
}

// Every spoiled file is refused; a file one byte short of its last row is the tightest.
TEST(BitmapFileCheck, RefusesFilesThatDoNotHoldWhatTheHeaderDescribes) {
  struct Case {
    const char *what;
    Bytes file;
  };
  std::vector<Case> cases;
  const Bytes good = barcodeLikeFile();
  // Each change is made to a fresh copy of the good file, so the changes do not add up.
  auto spoil = [&](const char *what, auto change) {
    Bytes b = good;
    change(b);
    cases.push_back({what, b});
  };
  cases.push_back({"empty", Bytes()});
  cases.push_back({"file header only", Bytes(good.begin(), good.begin() + 14)});
  cases.push_back({"cut inside the information header", Bytes(good.begin(), good.begin() + 40)});
  // The headers end at 54, so 58 bytes hold just one of the two palette entries.
  cases.push_back({"cut inside the palette", Bytes(good.begin(), good.begin() + 58)});
  cases.push_back({"last row one byte short", Bytes(good.begin(), good.end() - 1)});
  spoil("no BM signature", [](Bytes &b) { b[0] = 'M', b[1] = 'B'; });
  spoil("pixel offset past the end", [](Bytes &b) { putU32(b, 10, 5000); });
  // 63 + 1008 bytes of rows = 1071, one more than the file has.
  spoil("pixel offset so that the rows overrun", [](Bytes &b) { putU32(b, 10, 63); });
  // Added in 32 bits, 0xFFFFFFF0 + 1008 would wrap round to 992 and seem to lie inside the file.
  spoil("pixel offset near 4 GiB", [](Bytes &b) { putU32(b, 10, 0xFFFFFFF0u); });
  spoil("core header (12 bytes)", [](Bytes &b) { putU32(b, 14, 12); });
  spoil("header size 0", [](Bytes &b) { putU32(b, 14, 0); });
  spoil("header size beyond the file", [](Bytes &b) { putU32(b, 14, 0x7FFFFFFF); });
  spoil("zero width", [](Bytes &b) { putU32(b, 18, 0); });
  spoil("negative width", [](Bytes &b) { putU32(b, 18, static_cast<uint32_t>(-282)); });
  spoil("zero height", [](Bytes &b) { putU32(b, 22, 0); });
  spoil("absurd width", [](Bytes &b) { putU32(b, 18, 0x7FFFFFFF); });
  spoil("absurd height", [](Bytes &b) { putU32(b, 22, 0x7FFFFFFF); });
  // This is the lowest 32-bit signed value, which has no positive counterpart: negating it as an
  // int overflows.
  spoil("absurd negative height", [](Bytes &b) { putU32(b, 22, 0x80000000u); });
  // 65536 * 65536 is 2^32, which a 32-bit product would turn into 0.
  spoil("width x height overflowing 32 bits",
        [](Bytes &b) { putU32(b, 18, 0x10000); putU32(b, 22, 0x10000); });
  spoil("huge colour count", [](Bytes &b) { putU32(b, 46, 0xFFFFFFFFu); });
  // 300 entries of 4 bytes need 1200 bytes after the headers, more than the whole file of 1070.
  spoil("colour count beyond the file", [](Bytes &b) { putU32(b, 46, 300); });
  spoil("run-length compressed", [](Bytes &b) { putU32(b, 30, 1); });
  spoil("bit fields", [](Bytes &b) { putU32(b, 30, 3); });
  spoil("16 bits per pixel", [](Bytes &b) { putU16(b, 28, 16); });
  spoil("0 bits per pixel", [](Bytes &b) { putU16(b, 28, 0); });
  for (const Case &c : cases) {
    EXPECT_FALSE(check(c.file).usable) << c.what;
  }
  EXPECT_FALSE(quorvel::bitmapFileCheck(nullptr, 100).usable);
}

TEST(BitmapFileCheck, ColourCountZeroMeansTheFullTableForEightBits) {
  // An 8-bit picture whose table is cut short: 2 entries present, 256 implied.
  Bytes b(14 + 40 + 8 + 4, 0);
  b[0] = 'B', b[1] = 'M';
  putU32(b, 10, 14 + 40 + 8);
  putU32(b, 14, 40);
  putU32(b, 18, 1);
  putU32(b, 22, 1);
  putU16(b, 28, 8);
  // With a count of 0 the table would end at 54 + 256 * 4 = 1078, far past the end of this 66-byte
  // file.
  EXPECT_FALSE(check(b).usable);
  putU32(b, 46, 2);  // the two entries it has
  // Two entries end the table at 62, just where the pixels start, and the single row, padded to 4
  // bytes, ends at 66.
  EXPECT_TRUE(check(b).usable);
}

// Only the headers are needed to know how much of a file the picture takes, so a reader
// allocates that much and no more; the file's size bounds it, and so does a limit of 1 GiB
// of pixels for files that are really that large.
TEST(BitmapFileHead, TellsFromTheHeadersAloneHowMuchOfTheFileThePictureTakes) {
  const Bytes good = barcodeLikeFile();
  const Bytes head(good.begin(), good.begin() + quorvel::kBitmapHeadSize);
  struct Case {
    const char *what;
    uint32_t width, height;
    uint16_t bits;
    uint64_t fileSize;
    uint64_t extent;  // 0: refused
  };
  const uint64_t huge = uint64_t{8} << 30;  // an 8 GiB file
  // The pixel offset stays 62 in each case, so the extent is 62 plus the padded rows. 32768 * 4
  // bytes * 8192 rows is exactly 2^30. The last case needs nearly 16 GiB and its file has 32, so
  // it is the pixel limit that refuses it, not the file size.
  const Case cases[] = {
      {"the file itself", 282, 28, 1, good.size(), good.size()},
      {"a small picture at the front of a huge file", 282, 28, 1, huge, good.size()},
      {"one byte short of the rows", 282, 28, 1, good.size() - 1, 0},
      {"32768 x 8192 at 32 bits: exactly 1 GiB of pixels", 32768, 8192, 32, huge,
       62 + (uint64_t{1} << 30)},
      {"one row more than 1 GiB of pixels", 32768, 8193, 32, huge, 0},
      {"65535 x 65535 at 32 bits in a file that size", 65535, 65535, 32, huge * 4, 0},
  };
  for (const Case &c : cases) {
    Bytes h = head;
    putU32(h, 18, c.width);
    putU32(h, 22, c.height);
    putU16(h, 28, c.bits);
    const auto layout = quorvel::bitmapFileHead(h.data(), h.size(), c.fileSize);
    EXPECT_EQ(layout.usable, c.extent != 0) << c.what;
    EXPECT_EQ(layout.extent, c.extent) << c.what;
  }
  // The file size given is right here; the refusal comes from the head buffer alone.
  EXPECT_FALSE(quorvel::bitmapFileHead(head.data(), head.size() - 1, good.size()).usable)
      << "fewer bytes than the headers";
}

}  // namespace
