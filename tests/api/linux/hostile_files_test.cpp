// SPDX-License-Identifier: MIT
// Names that lead to something other than a plain file, and files far larger than the
// picture in them.  Each call runs in a child process: one that would block forever in
// the open is stopped by an alarm and counts as a failure, and a memory limit shows
// whether a bitmap file is read whole.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bmp_builder.h"
#include "quorvel.h"
#include "test_files.h"
#include "white_page.h"

namespace {

using testing_support::WhitePage;

constexpr int kStuck = 100;  // the child's exit code when the alarm stopped it

// Runs body in a child process and returns its exit code (kStuck when it was still
// running after ten seconds, 200 + n when signal n ended it).
int inChild(const std::function<int()> &body, rlim_t addressSpace = 0) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGALRM, [](int) { _exit(kStuck); });
    alarm(10);
    if (addressSpace) {
      struct rlimit limit{addressSpace, addressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

std::string freshFifo(const char *name) {
  const std::string path = testing_support::outputPath(name);
  unlink(path.c_str());
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

TEST(HostileFiles, FifosAtBarcodeAndBitmapNamesAreRefusedWithoutBlocking) {
  const std::string fifo = freshFifo("names.fifo");
  struct Case {
    const char *what;
    std::function<int()> call;
  };
  const Case cases[] = {
      {"yubar01 writing", [&] { return yubar01("2630023-3-1-1", fifo.c_str()) == -1 ? 0 : 1; }},
      {"barcode01 writing", [&] { return barcode01("490123456789", 2, 60, 5, fifo.c_str()) == -1 ? 0 : 1; }},
      {"overlaybmp reading", [&] {
         WhitePage page(40, 40);
         overlaybmp(page.dc(), 0, 0, 100, 100, fifo.c_str());
         return page.isWhite() ? 0 : 1;
       }},
  };
  for (const Case &c : cases) EXPECT_EQ(inChild(c.call), 0) << c.what;
}

TEST(HostileFiles, AFifoWithAReaderGetsNoBarcodeEither) {
  // With a reader at the other end the open itself would not block; the writer still
  // refuses the FIFO, and the reader sees the end of it with no bytes.
  const std::string fifo = freshFifo("read.fifo");
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(inChild([&] { return yubar01("2630023-3-1-1", fifo.c_str()) == -1 ? 0 : 1; }), 0);
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
}

TEST(HostileFiles, DevicesAndFoldersAreNoBarcodeFiles) {
  const std::string folder = testing_support::outputPath("");
  EXPECT_EQ(yubar01("2630023-3-1-1", "/dev/null"), -1);
  EXPECT_EQ(yubar01("2630023-3-1-1", folder.c_str()), -1);
  EXPECT_EQ(barcode01("490123456789", 2, 60, 5, "/dev/zero"), -1);
  WhitePage page(40, 40);
  overlaybmp(page.dc(), 0, 0, 100, 100, "/dev/zero");
  EXPECT_TRUE(page.isWhite());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVEL_SHADOW_MEMORY 1
#endif

TEST(HostileFiles, AHugeFileIsReadOnlyAsFarAsItsPictureGoes) {
#ifdef QUORVEL_SHADOW_MEMORY
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#endif
  // A small picture at the front of an 8 GiB sparse file: drawn within 512 MiB of address
  // space, which a reader that takes the whole file cannot do.
  const std::string path = testing_support::outputPath("huge-sparse.bmp");
  testing_support::writeFile(
      path, testing_support::makeMonoBmp(64, 16, [](int x, int) { return (x / 4) % 2 == 0; }));
  ASSERT_EQ(truncate(path.c_str(), off_t{8} << 30), 0);
  const int drawn = inChild(
      [&] {
        WhitePage page(120, 80);
        overlaybmp(page.dc(), 0, 0, 200, 300, path.c_str());
        return page.pixel(0, 0) == 0 && page.pixel(10, 0) == 0xFFFFFF ? 0 : 1;
      },
      rlim_t{512} << 20);
  unlink(path.c_str());
  EXPECT_EQ(drawn, 0);
}

TEST(HostileFiles, AHeaderPromisingMoreThanAGibibyteOfPixelsIsNotRead) {
#ifdef QUORVEL_SHADOW_MEMORY
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#endif
  // 40000 x 40000 at 24 bits, and a sparse file large enough to hold it: refused from
  // its headers, before anything is allocated or read.
  const std::string path = testing_support::outputPath("huge-header.bmp");
  std::vector<unsigned char> file = testing_support::makeRgbBmp(2, 2, [](int, int) { return 0u; });
  testing_support::putU32(file, 18, 40000);
  testing_support::putU32(file, 22, 40000);
  testing_support::writeFile(path, file);
  ASSERT_EQ(truncate(path.c_str(), off_t{5} << 30), 0);
  const int result = inChild(
      [&] {
        WhitePage page(40, 40);
        overlaybmp(page.dc(), 0, 0, 100, 100, path.c_str());
        return page.isWhite() ? 0 : 1;
      },
      rlim_t{512} << 20);
  unlink(path.c_str());
  EXPECT_EQ(result, 0);
}

}  // namespace
