// SPDX-License-Identifier: MIT
// A long-running caller keeps flat memory: ten thousand overlay calls on a page and a
// thousand print jobs to a test printer leave no objects, global blocks, open files or heap
// behind beyond what the first rounds settled on (and, under the sanitizer build, no leak).
#include <gtest/gtest.h>
#include <dirent.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "printjob_fixture.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "quorvel_platform_test.h"
#include "test_files.h"

// The sanitizers' allocators say how much is allocated; glibc's allocator through mallinfo2.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

using printjob_testing::PrintJobTest;

size_t heapInUse() {
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // blocks in the heap and blocks mapped on their own
}

int openFiles() {
  int count = 0;
  if (DIR *fds = opendir("/proc/self/fd")) {
    while (readdir(fds)) ++count;
    closedir(fds);
  }
  return count;
}

struct Footprint {
  int objects, blocks, files;
  size_t heap;
};

Footprint footprint() {
  return {GetLiveObjectCount(), GetLiveGlobalBlockCount(), openFiles(), heapInUse()};
}

// One of each overlay, the pictures from a file and from memory.
void overlays(HDC dc, int i, const std::string &bmpFile, const std::vector<unsigned char> &picture) {
  const int dy = (i % 20) * 10;
  overlayrect(dc, 100 + dy, 100, 300 + dy, 600, 255, 240, 200, 0, 0, 0, 30);
  overlayline(dc, 400 + dy, 100, 400 + dy, 900, 0, 0, 255, 50);
  overlaycircle(dc, 500, 100 + dy, 700, 300 + dy, 255, 0, 0, 30);
  overlaypie(dc, 500, 400, 700, 600, 0, 200, 0, i % 3600, 2700, 0, 0, 0, 20);
  overlayrrect(dc, 800, 100, 900, 600, 50, 50, 0, 0, 0, 40);
  overlaytext(dc, 950, 100, "\x82\xa0 ABC 123", 0, 0, 0, "MS Gothic", 100 + i % 7, 0, 0, i % 2, 0,
              0, 0, 0, 0);
  overlaytextu(dc, 1050, 100, "お届け先 山田 太郎 様", 0, 0, 0, "MS Gothic", 120, 0, 0, 0, i % 2, 0,
               0, 0, 0);
  overlaybmp(dc, 1150, 100, 1200, 600, bmpFile.c_str());
  overlaybmp02(dc, 1250, 100, 1300, 600, picture.data(), static_cast<int>(picture.size()));
}

constexpr int kOverlaysPerRound = 9;

TEST(LongRun, TenThousandOverlayCallsLeaveNothingBehind) {
  const std::string bmpFile = testing_support::outputPath("long-run.bmp");
  ASSERT_EQ(yubar01("2630023-3-1-1", bmpFile.c_str()), 0);
  std::vector<unsigned char> picture(1070);
  ASSERT_EQ(yubar02("2630023-3-1-1", picture.data(), 1070), 0);
  HDC page = CreatePageDC(1200, 1600, 300, 300);
  ASSERT_NE(page, nullptr);
  // The first rounds fill what is meant to be filled once: fonts, glyphs, caches.
  for (int i = 0; i < 100; ++i) overlays(page, i, bmpFile, picture);
  const Footprint before = footprint();
  const int rounds = 10000 / kOverlaysPerRound + 1;
  for (int i = 0; i < rounds; ++i) overlays(page, i, bmpFile, picture);
  const Footprint after = footprint();
  EXPECT_EQ(after.objects, before.objects);
  EXPECT_EQ(after.files, before.files);
  EXPECT_LT(after.heap, before.heap + (256 << 10)) << "the heap grew from " << before.heap
                                                   << " to " << after.heap << " bytes";
  DeleteDC(page);
}

TEST_F(PrintJobTest, AThousandPrintJobsLeaveNothingBehind) {
  std::vector<unsigned char> picture(1070);
  ASSERT_EQ(yubar02("2630023-3-1-1", picture.data(), 1070), 0);
  const std::string bmpFile = testing_support::outputPath("long-run-jobs.bmp");
  ASSERT_EQ(yubar01("2630023-3-1-1", bmpFile.c_str()), 0);
  SetCallTraceEnabled(FALSE);  // the fixture's trace is not wanted here
  auto job = [&](int i) {
    HDC dc = createdc01(i % 2 ? "Office" : "", DMPAPER_JAPANESE_POSTCARD, 1, 1, 0);
    ASSERT_NE(dc, nullptr) << "job " << i;
    ASSERT_GT(startdoc01(dc, "long run"), 0);
    ASSERT_GT(StartPage(dc), 0);
    overlays(dc, i, bmpFile, picture);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    ASSERT_TRUE(DeleteDC(dc));
  };
  for (int i = 0; i < 20; ++i) job(i);
  const Footprint before = footprint();
  for (int i = 0; i < 1000; ++i) job(i);
  const Footprint after = footprint();
  EXPECT_EQ(after.objects, before.objects);
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.files, before.files);
  EXPECT_LT(after.heap, before.heap + (256 << 10)) << "the heap grew from " << before.heap
                                                   << " to " << after.heap << " bytes";
}

}  // namespace
