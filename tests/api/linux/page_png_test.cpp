// SPDX-License-Identifier: MIT
// Pages saved as PNG decode (with libpng's reader) to exactly the page's pixels at every
// level, whether the file holds them as RGB or through a palette of 2, 4, 16 or 256
// entries, and say nothing on standard error; a write that fails leaves no file behind; the
// tool's --png-level chooses the level.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "test_files.h"
#include "linux/tool_run.h"

namespace {

using testing_support::fileExists;
using testing_support::outputPath;

// ok stays false if a step of the decoding fails, and the other fields then hold what was reached,
// possibly just the defaults. Colour type and depth describe the file as stored, the pixels its
// decoded form.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  int colourType = -1, bitDepth = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top
};

Decoded decode(const std::string &path) {
  Decoded d;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  unsigned char header[33];
  // These 33 bytes are the 8-byte signature and the whole IHDR chunk, with the bit depth at byte
  // 24 and the colour type at byte 25. They are read by hand because the decoding below converts
  // to RGB and no longer shows how the file stores its pixels.
  if (std::fread(header, 1, sizeof header, f) == sizeof header) {
    d.bitDepth = header[24];
    d.colourType = header[25];
  }
  std::fclose(f);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
  // Asking for RGB makes palette and true-colour files comparable. The format has to be set
  // between the two read calls, because PNG_IMAGE_SIZE and the finishing call go by it.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return d;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  d.pixels.resize(static_cast<size_t>(d.width) * d.height);
  for (size_t i = 0; i < d.pixels.size(); ++i)
    d.pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  d.ok = true;
  return d;
}

std::vector<uint32_t> pagePixels(HDC page) {
  int width = 0, height = 0, stride = 0;
  // The stride is in bytes and need not equal the width, so it is divided by 4 to step over rows
  // of 32-bit pixels. The mask drops the top byte, which decode leaves at zero.
  const uint32_t *p = GetPagePixels(page, &width, &height, &stride);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(p[static_cast<size_t>(y) * (stride / 4) + x] & 0xFFFFFF);
  return pixels;
}

// A file of this test's own: ctest runs the tests of this program in parallel processes.
std::string testOutput(const std::string &suffix) {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
  // A parameterised test's names contain slashes, as in Pages/SavedPage and
  // DecodesToThePagesPixelsAtEveryLevel/3. As underscores they do not act as folders, and the
  // index keeps the cases apart.
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return outputPath(name);
}

// A picture of `colours` distinct colours, one per column, stretched over the whole page
// (at least as wide as there are colours), so that the page holds exactly those colours.
void drawColourBands(HDC page, int colours) {
  // 37 is odd, so red takes 256 different values over columns 0 to 255. Column 256 has red 0 and
  // blue 0 like column 0, but green 1, so 257 columns are still distinct.
  std::vector<unsigned char> bmp = testing_support::makeRgbBmp(colours, 3, [](int x, int) {
    return static_cast<uint32_t>((x * 37) % 256) << 16 | static_cast<uint32_t>(x / 256) << 8 |
           static_cast<uint32_t>((x * 11) % 256);
  });
  // The box in tenths of a millimetre that converts back to the page's pixels at 96 dpi.
  const int right = (GetDeviceCaps(page, HORZRES) * 254 + 95) / 96;
  // Adding 95 rounds the division up, to outlast the overlay's truncation: 9 rows give 2286 / 96 =
  // 23.8, so 24, and 24 x 96 / 254 = 9.07 returns 9. With 23 the result would be 8, and the white
  // row left over would add a colour.
  const int bottom = (GetDeviceCaps(page, VERTRES) * 254 + 95) / 96;
  overlaybmp02(page, 0, 0, bottom, right, bmp.data(), static_cast<int>(bmp.size()));
}

struct PageCase {
  const char *what;
  int width, height;  // pixels at 96 dpi
  std::function<void(HDC)> draw;
  int colourType, bitDepth;  // how the default level stores it
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.what; }

// Several counts sit just past a palette limit: 3 colours no longer fit 1 bit, 5 do not fit 2
// bits, 17 do not fit 4 bits, and 257 do not fit 8 bits, where the file turns to RGB.
const PageCase kPages[] = {
    {"white page, odd width", 37, 5, [](HDC) {}, PNG_COLOR_TYPE_PALETTE, 1},
    // Rows that repeat the one above, on a page that keeps no row above for its filters.
    {"one pixel wide, rows repeating", 1, 12,
     [](HDC dc) { overlayrect(dc, 0, 0, 150, 10, 0, 0, 0, 0, 0, 0, 0); },
     PNG_COLOR_TYPE_PALETTE, 1},
    {"barcode: black on white", 203, 40,
     [](HDC dc) {
       // 1070 bytes are 62 of headers and palette plus 28 rows of 282 bits, each padded to 36
       // bytes. The box is 196 pixels wide, so the picture shrinks, but COLORONCOLOR drops columns
       // instead of blending them and the page keeps two colours.
       unsigned char picture[1070];
       yubar02("2630023-3-1-1", picture, sizeof picture);
       overlaybmp02(dc, 10, 10, 90, 530, picture, sizeof picture);
     },
     PNG_COLOR_TYPE_PALETTE, 1},
    {"three colours", 61, 9, [](HDC dc) { drawColourBands(dc, 3); }, PNG_COLOR_TYPE_PALETTE, 2},
    {"five colours", 61, 9, [](HDC dc) { drawColourBands(dc, 5); }, PNG_COLOR_TYPE_PALETTE, 4},
    {"seventeen colours", 61, 9, [](HDC dc) { drawColourBands(dc, 17); }, PNG_COLOR_TYPE_PALETTE, 8},
    {"black text with its antialiasing", 300, 60,
     [](HDC dc) {
       overlaytextu(dc, 20, 20, "お届け先 山田 太郎 様 0123", 0, 0, 0, "MS Gothic", 140, 0, 0, 0, 0,
                    0, 0, 0, 0);
     },
     PNG_COLOR_TYPE_PALETTE, 8},
    {"256 colours", 256, 9, [](HDC dc) { drawColourBands(dc, 256); }, PNG_COLOR_TYPE_PALETTE, 8},
    {"257 colours", 300, 9, [](HDC dc) { drawColourBands(dc, 257); }, PNG_COLOR_TYPE_RGB, 8},
    {"coloured text, shapes and a picture of many colours", 320, 200,
     [](HDC dc) {
       overlayrect(dc, 10, 10, 300, 500, 25, 60, 120, 200, 30, 30, 40);
       overlaytextu(dc, 100, 40, "QUORVEL 物流", 255, 240, 0, "DejaVu Sans", 160, 0, 0, 1, 0, 0,
                    0, 0, 0);
       std::vector<unsigned char> bmp = testing_support::makeRgbBmp(
           64, 64, [](int x, int y) { return static_cast<uint32_t>(x * 4) << 16 | uint32_t(y * 4) << 8 | 77u; });
       overlaybmp02(dc, 300, 300, 500, 800, bmp.data(), static_cast<int>(bmp.size()));
     },
     PNG_COLOR_TYPE_RGB, 8},
};

// What the process writes to standard error while `save` runs.
std::string standardErrorOf(const std::function<void()> &save) {
  // Swaps file descriptor 2 itself, so output that bypasses the stderr stream is caught as well.
  // This flush keeps earlier buffered text out of the capture, and the one after save() has to
  // come before the descriptor is put back.
  std::fflush(stderr);
  const std::string path = testOutput("-stderr.txt");
  FILE *capture = std::fopen(path.c_str(), "w+");
  if (!capture) return "<no capture file>";
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  save();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  // The redirected descriptor shares its file offset with capture, which therefore stands at the
  // end of what was written.
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

class SavedPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(SavedPage, DecodesToThePagesPixelsAtEveryLevel) {
  const PageCase &c = GetParam();
  HDC page = CreatePageDC(c.width, c.height, 96, 96);
  ASSERT_NE(page, nullptr);
  c.draw(page);
  // Taken once, before the first save, so a save that altered the page would show up at a later
  // level.
  const std::vector<uint32_t> expected = pagePixels(page);
  for (int level : {QPL_PNG_DEFAULT, QPL_PNG_FAST, QPL_PNG_SMALL}) {
    const std::string path = testOutput("-" + std::to_string(level) + ".png");
    bool saved = false;
    EXPECT_EQ(standardErrorOf([&] { saved = SavePagePNGLevel(page, path.c_str(), level); }), "")
        << "level " << level;
    ASSERT_TRUE(saved) << "level " << level;
    const Decoded d = decode(path);
    ASSERT_TRUE(d.ok) << "level " << level;
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_TRUE(d.pixels == expected) << "level " << level << ": the pixels differ";
    EXPECT_EQ(d.colourType, c.colourType) << "level " << level;
    EXPECT_EQ(d.bitDepth, c.bitDepth) << "level " << level;
  }
  // SavePagePNG is the default level.
  const std::string path = testOutput(".png");
  ASSERT_TRUE(SavePagePNG(page, path.c_str()));
  EXPECT_TRUE(decode(path).pixels == expected);
  DeleteDC(page);
}

INSTANTIATE_TEST_SUITE_P(Pages, SavedPage, ::testing::ValuesIn(kPages));

TEST(SavedPageFailures, LeaveNoFileAndSayWhy) {
  HDC page = CreatePageDC(40, 30, 96, 96);
  ASSERT_NE(page, nullptr);
  const std::string missingFolder = outputPath("no-such-folder/page.png");
  errno = 0;
  EXPECT_FALSE(SavePagePNG(page, missingFolder.c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fileExists(missingFolder));

  const std::string unknownLevel = testOutput("-unknown-level.png");
  EXPECT_FALSE(SavePagePNGLevel(page, unknownLevel.c_str(), 7));
  EXPECT_FALSE(fileExists(unknownLevel));

  EXPECT_FALSE(SavePagePNG(page, nullptr));
  EXPECT_FALSE(SavePagePNG(nullptr, testOutput("-no-page.png").c_str()));
  DeleteDC(page);
}

TEST(SavedPageFailures, AFullDeviceFailsAndStaysADevice) {
  struct stat before;
  // On Linux a write to /dev/full fails with ENOSPC, as on a full disk. Since a failed save leaves
  // no file behind, the second stat checks that the device node was neither removed nor replaced
  // by a regular file.
  if (stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
    GTEST_SKIP() << "no /dev/full here";
  HDC page = CreatePageDC(400, 400, 96, 96);
  errno = 0;
  EXPECT_FALSE(SavePagePNG(page, "/dev/full"));
  EXPECT_EQ(errno, ENOSPC);
  struct stat after;
  ASSERT_EQ(stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device was replaced";
  DeleteDC(page);
}

int render(const std::string &arguments) { return testing_support::runTool("render " + arguments).status; }

TEST(RenderPngLevel, EveryLevelGivesTheSamePixels) {
  const std::string script = outputPath("png-level.qv");
  const std::string text =
      "overlayrect 50 50 400 800 255 240 200 0 0 0 30\n"
      "overlaytextu 500 50 \"PNG level テスト\" 200 0 0 \"MS Gothic\" 140 0 0 0 0 0 0 0 0\n";
  testing_support::writeFile(script, std::vector<unsigned char>(text.begin(), text.end()));
  std::vector<uint32_t> first;
  for (const char *level : {"default", "fast", "small"}) {
    const std::string png = outputPath(std::string("png-level-") + level + ".png");
    ASSERT_EQ(render("'" + script + "' --page 1000x800 --dpi 150 --png-level " + level +
                      " --png '" + png + "'"),
              0)
        << level;
    const Decoded d = decode(png);
    ASSERT_TRUE(d.ok) << level;
    // The default level comes first and supplies the pixels that the other two are compared with.
    if (first.empty()) first = d.pixels;
    EXPECT_TRUE(d.pixels == first) << level;
  }
  EXPECT_EQ(render("'" + script + "' --png-level tiny --png '" + outputPath("x.png") + "'"), 2);
  EXPECT_FALSE(fileExists(outputPath("x.png")));
}

}  // namespace
