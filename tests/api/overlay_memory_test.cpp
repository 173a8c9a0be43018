// SPDX-License-Identifier: MIT
// overlaybmp02 draws a bitmap file image held in memory exactly as overlaybmp draws the
// same bytes from a file, wherever the caller's buffer starts, and draws nothing from an
// image that is not whole; on the Linux layer and on GDI alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "quorvel.h"
#include "test_files.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;
using Bytes = std::vector<unsigned char>;

// Row by row from the top, so two results can be compared only for pages of the same size: a 240 x
// 120 page gives 28,800 values.
std::vector<uint32_t> pixelsOf(const WhitePage &page) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) pixels.push_back(page.pixel(x, y));
  return pixels;
}

bool isWhite(const WhitePage &page) {
  for (uint32_t p : pixelsOf(page))
    if (p != 0xFFFFFF) return false;
  return true;
}

// The writer is a plain function pointer, so the lambdas passed in must capture nothing. Zero and
// positive results both pass, and a failed write is only recorded: the file is still read
// afterwards.
Bytes fileBytes(const std::string &name, int (*write)(const char *)) {
  const std::string path = testing_support::outputPath(name);
  EXPECT_GE(write(path.c_str()), 0) << name;
  return testing_support::readFile(path);
}

// The name is not owned, so the text it points to must outlive the struct; the bytes are its own
// copy.
struct MemoryPicture {
  const char *name;
  Bytes bytes;
};

std::vector<MemoryPicture> pictures() {
  return {
      {"ean13", fileBytes("memory-ean13.bmp",
                          [](const char *f) { return barcode01("490123456789", 1, 40, 5, f); })},
      {"customer", fileBytes("memory-customer.bmp",
                             [](const char *f) { return yubar01("2630023-3-1-1", f); })},
      // Larger than a barcode picture: 64 x 64 at 24 bits is 12,342 bytes.
      {"rgb", testing_support::makeRgbBmp(64, 64,
                                          [](int x, int y) {
                                            // Column and row go into different bytes, so swapped
                                            // axes or colour channels would show: pixel (1, 2) is
                                            // 0x040840. The largest value is 63 * 4 = 252, which
                                            // still fits one byte.
                                            return static_cast<uint32_t>((x * 4) << 16 |
                                                                         (y * 4) << 8 | 0x40);
                                          })},
      {"pattern", testing_support::makeMonoBmp(
                      40, 12, [](int x, int y) { return (x + y) % 5 < 2; })},
  };
}

TEST(PictureFromMemory, DrawsLikeTheSameBytesFromAFileAtEveryBufferAlignment) {
  for (const MemoryPicture &p : pictures()) {
    // 62 bytes are the two headers (14 + 40) and a two-colour palette (8), so a picture that came
    // back empty or without rows stops the test here.
    ASSERT_GT(p.bytes.size(), 62u) << p.name;
    const std::string path = testing_support::outputPath(std::string("memory-") + p.name + "-copy.bmp");
    testing_support::writeFile(path, p.bytes);
    WhitePage fromFile(240, 120);
    overlaybmp(fromFile.dc(), 30, 40, 280, 560, path.c_str());
    // Two blank pages would compare equal, so the reference has to show ink first.
    ASSERT_FALSE(isWhite(fromFile)) << p.name;
    const std::vector<uint32_t> expected = pixelsOf(fromFile);

    // Leads 0 to 3 cover every remainder modulo 4 of the start address, so header fields and rows
    // are also read from unaligned places.
    for (size_t lead = 0; lead < 4; ++lead) {
      // Sized to end with the picture's last byte, whatever the lead.
      Bytes storage(p.bytes.size() + lead);
      std::memcpy(storage.data() + lead, p.bytes.data(), p.bytes.size());
      WhitePage fromMemory(240, 120);
      overlaybmp02(fromMemory.dc(), 30, 40, 280, 560, storage.data() + lead,
                   static_cast<int>(p.bytes.size()));
      // Compared inside EXPECT_TRUE so that a mismatch names the picture and lead and does not
      // print thousands of pixels.
      EXPECT_TRUE(pixelsOf(fromMemory) == expected) << p.name << " at lead " << lead;
      EXPECT_EQ(GetStretchBltMode(fromMemory.dc()), COLORONCOLOR);
    }
  }
}

TEST(PictureFromMemory, BarcodeBuiltInMemoryDrawsLikeItsFile) {
  // Called with no buffer, yubar02 returns the size needed; the second call must get the same
  // text, fills the buffer and returns 0.
  Bytes picture(static_cast<size_t>(yubar02("263-0023", nullptr, 0)));
  ASSERT_EQ(yubar02("263-0023", picture.data(), static_cast<int>(picture.size())), 0);
  const std::string path = testing_support::outputPath("memory-yubar.bmp");
  ASSERT_EQ(yubar01("263-0023", path.c_str()), 0);
  WhitePage fromFile(200, 60), fromMemory(200, 60);
  overlaybmp(fromFile.dc(), 10, 10, 80, 460, path.c_str());
  overlaybmp02(fromMemory.dc(), 10, 10, 80, 460, picture.data(), static_cast<int>(picture.size()));
  ASSERT_FALSE(isWhite(fromFile));
  EXPECT_TRUE(pixelsOf(fromMemory) == pixelsOf(fromFile));
}

TEST(PictureFromMemory, ImagesThatAreNotWholeDrawNothing) {
  std::vector<MemoryPicture> bad;
  for (auto &file : testing_support::badBitmapFiles()) bad.push_back({file.name, file.bytes});
  // A good picture of which the caller's size leaves out the last byte: the buffer holds
  // exactly that many bytes, so a read past it would be caught by the address sanitizer.
  Bytes good = testing_support::makeMonoBmp(64, 16, [](int x, int) { return (x / 4) % 2 == 0; });
  // The whole picture is 62 + 16 rows of 8 bytes = 190 bytes, so this one has 189.
  bad.push_back({"one byte short", Bytes(good.begin(), good.end() - 1)});
  // 54 bytes end just before the palette.
  bad.push_back({"header only", Bytes(good.begin(), good.begin() + 54)});

  for (const MemoryPicture &p : bad) {
    WhitePage page(120, 80);
    const Bytes copy = p.bytes;  // exactly as large as the size passed
    overlaybmp02(page.dc(), 0, 0, 200, 300, copy.data(), static_cast<int>(copy.size()));
    EXPECT_TRUE(isWhite(page)) << p.name;
    EXPECT_EQ(GetStretchBltMode(page.dc()), COLORONCOLOR) << p.name;
  }

  // Control case: the same page and box do show the picture when all 190 bytes are passed.
  WhitePage page(120, 80);
  overlaybmp02(page.dc(), 0, 0, 200, 300, good.data(), static_cast<int>(good.size()));
  EXPECT_FALSE(isWhite(page)) << "the good picture the short ones come from";
}

// The pointer and the size are each made unusable in turn. The modes are checked as well because
// they must be set even when there is nothing to draw.
TEST(PictureFromMemory, NoPictureDrawsNothingButSetsTheThreeModes) {
  const Bytes good = testing_support::makeMonoBmp(16, 4, [](int, int) { return true; });
  struct {
    const char *what;
    const unsigned char *picture;
    int size;
  } const cases[] = {{"null picture", nullptr, 1000},
                     {"size 0", good.data(), 0},
                     {"negative size", good.data(), -62}};
  for (const auto &c : cases) {
    WhitePage page(60, 40);
    overlaybmp02(page.dc(), 0, 0, 100, 100, c.picture, c.size);
    EXPECT_TRUE(isWhite(page)) << c.what;
    EXPECT_EQ(GetGraphicsMode(page.dc()), GM_ADVANCED) << c.what;
    EXPECT_EQ(GetBkMode(page.dc()), TRANSPARENT) << c.what;
    EXPECT_EQ(GetStretchBltMode(page.dc()), COLORONCOLOR) << c.what;
  }
}

}  // namespace
