// SPDX-License-Identifier: MIT
// Pictures that the overlays put on a page in memory, read back by an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "quorvel.h"
#include "quorvel_platform.h"
#include "test_files.h"

namespace {

std::string run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(OverlayPixels, PlacedEanBarcodeReadsBackWithZbar) {
  const std::string bmp = testing_support::outputPath("pixels-ean.bmp");
  ASSERT_EQ(barcode01("490123456789", 2, 100, 10, bmp.c_str()), 4);
  HDC dc = CreatePageDC(1200, 800, 600, 600);
  ASSERT_NE(dc, nullptr);
  // 232 x 110 pixels placed three times as large: 295 page units give 696 dots at 600 dpi,
  // 140 give 330.
  overlaybmp(dc, 200, 100, 200 + 140, 100 + 295, bmp.c_str());
  const std::string png = testing_support::outputPath("pixels-ean.png");
  ASSERT_NE(SavePagePNG(dc, png.c_str()), 0);
  DeleteDC(dc);
  EXPECT_EQ(run("zbarimg -q --raw '" + png + "'"), "4901234567894");
}

TEST(OverlayPixels, NothingReadableWhenTheFileIsCutShort) {
  const std::string bmp = testing_support::outputPath("pixels-ean-cut.bmp");
  ASSERT_EQ(barcode01("490123456789", 2, 100, 10, bmp.c_str()), 4);
  std::vector<unsigned char> bytes = testing_support::readFile(bmp);
  bytes.resize(bytes.size() - 32);  // one row short
  testing_support::writeFile(bmp, bytes);
  HDC dc = CreatePageDC(1200, 800, 600, 600);
  overlaybmp(dc, 200, 100, 200 + 140, 100 + 295, bmp.c_str());
  const std::string png = testing_support::outputPath("pixels-ean-cut.png");
  ASSERT_NE(SavePagePNG(dc, png.c_str()), 0);
  DeleteDC(dc);
  EXPECT_EQ(run("zbarimg -q --raw '" + png + "'"), "");
}

}  // namespace
