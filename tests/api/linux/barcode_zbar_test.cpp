// SPDX-License-Identifier: MIT
// EAN-13 pictures read back by an independent reader (zbarimg), and write failures that
// only show on a full device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../barcode_test_helpers.h"
#include "quorvel.h"
#include "test_files.h"

namespace {

using namespace barcode_test;
using testing_support::outputPath;

// The picture enlarged three times by nearest neighbour, upright, as a binary PGM with a
// white margin (zbar misses some pictures drawn with 1-pixel modules at their own size).
std::string writeEnlargedPgm(const Picture &p, const std::string &path) {
  const int scale = 3, margin = 30;
  const int w = p.width * scale + 2 * margin, h = p.height * scale + 2 * margin;
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fprintf(f, "P5\n%d %d\n255\n", w, h);
  std::string line(static_cast<size_t>(w), '\xFF');
  for (int y = 0; y < h; ++y) {
    const int py = (y - margin) / scale;
    std::fill(line.begin(), line.end(), '\xFF');
    if (y >= margin && py < p.height) {
      const int storedRow = p.height - 1 - py;  // the file stores the bottom row first
      for (int x = 0; x < p.width * scale; ++x)
        if (p.black(x / scale, storedRow)) line[margin + x] = 0;
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
  return path;
}

std::string run(const std::string &command) {
  std::string out;
  if (std::FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct ReadCase {
  const char *digits;
  const char *symbol;  // the thirteen digits a reader finds
  int moduleWidth;
};

void PrintTo(const ReadCase &c, std::ostream *os) {
  *os << c.symbol << " moduleWidth " << c.moduleWidth;
}

class Ean13Reader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Ean13Reader, ReadsTheTwelveDigitsAndTheCheckDigit) {
  const ReadCase &c = GetParam();
  const std::string name = std::string("zbar-") + c.digits + "-m" + std::to_string(c.moduleWidth);
  const std::string bmp = outputPath(name + ".bmp");
  ASSERT_EQ(barcode01(c.digits, c.moduleWidth, 60, 5, bmp.c_str()), c.symbol[12] - '0');
  const Picture p = readPicture(bmp);
  ASSERT_TRUE(p.valid());
  const std::string pgm = writeEnlargedPgm(p, outputPath(name + ".pgm"));
  ASSERT_FALSE(pgm.empty());
  EXPECT_EQ(run("zbarimg -q --raw '" + pgm + "' 2>/dev/null"), c.symbol);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, Ean13Reader,
    ::testing::Values(ReadCase{"490123456789", "4901234567894", 1},
                      ReadCase{"490123456789", "4901234567894", 2},
                      ReadCase{"978030640615", "9780306406157", 1},
                      ReadCase{"978030640615", "9780306406157", 2},
                      ReadCase{"400638133393", "4006381333931", 1},
                      ReadCase{"590123412345", "5901234123457", 2},
                      ReadCase{"123456789012", "1234567890128", 1},
                      ReadCase{"876543210987", "8765432109876", 2},
                      ReadCase{"000000000000", "0000000000000", 1},
                      ReadCase{"999999999999", "9999999999994", 2},
                      // The leading digits 2, 3, 6 and 7 choose the remaining parity
                      // patterns; these also put 4 and 8 in set A and 2 and 5 in set B.
                      ReadCase{"248250317964", "2482503179649", 1},
                      ReadCase{"384527196035", "3845271960359", 2},
                      ReadCase{"625814370298", "6258143702983", 1},
                      ReadCase{"748521963074", "7485219630744", 2}));

TEST(Ean13Reader, ReadsTheBmpFileAsWrittenWithTwoPixelModules) {
  const std::string bmp = outputPath("zbar-direct-m2.bmp");
  ASSERT_EQ(barcode01("490123456789", 2, 80, 5, bmp.c_str()), 4);
  EXPECT_EQ(run("zbarimg -q --raw '" + bmp + "' 2>/dev/null"), "4901234567894");
}

TEST(FullDevice, WriteFailureIsReportedAsMinusOne) {
  EXPECT_EQ(yubar01("263-0023", "/dev/full"), -1);
  EXPECT_EQ(barcode01("490123456789", 2, 128, 64, "/dev/full"), -1);
  EXPECT_EQ(barcode01("490123456789", 1, 1, 0, "/dev/full"), -1);
}

}  // namespace
