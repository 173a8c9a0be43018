// SPDX-License-Identifier: MIT
// The user's profile around createdc01: every byte, the permissions and the links of the
// file as they were, a write that fails reported as a failure, a file that cannot be read
// never written, and two programs that swap the default printer at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "printjob_fixture.h"

using namespace printjob_testing;

namespace {

const char kHome[] = "Home,quorvel,TEST:Home";
const char kOffice[] = "Office,quorvel,TEST:Office";

// Replaces the first `from` in `text` by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The profile text while the dialog is open, the temporary default in place.
struct DuringCall {
  std::string path;
  std::string text;
};
int recordProfile(LPPRINTDLGA, const char *, char *, void *context) {
  auto *during = static_cast<DuringCall *>(context);
  during->text = readText(during->path);
  return 1;
}

struct ProfileCase {
  const char *label;
  std::string text;
};

// Whatever the file holds, a named printer's call leaves it byte for byte as it was, and
// while the call runs only the default entry's value differs (or one entry is added).
TEST_F(PrintJobTest, ProfileIsByteIdenticalAfterANamedPrinter) {
  const std::string bom = "\xEF\xBB\xBF";
  const ProfileCase cases[] = {
      {"everything at once",
       bom + "; printers of this desk\r\n[Fonts]\r\nFace = MS Gothic\r\na line of its own\r\n"
             "\r\n[windows]\r\n# chosen by hand\r\ndevice = " + kHome + "  \r\nspooler=yes\r\n"
             "[Alpha]\r\nz=1\r\n"},
      {"byte order mark before the section", bom + "[windows]\ndevice=" + kHome + "\n"},
      {"no line break at the end", std::string("[windows]\ndevice=") + kHome},
      {"no default entry, a last line without its break", "[windows]\r\nspooler=yes"},
      {"empty section at the end", "[Fonts]\nFace=x\n[windows]\n"},
      {"no windows section", "; only a comment"},
      {"a byte order mark alone", bom},
      {"empty file", ""},
      {"the same key twice", std::string("[windows]\ndevice=") + kHome + "\ndevice=Other\n"},
  };
  for (const ProfileCase &c : cases) {
    setProfile(c.text);
    DuringCall during{profilePath_, ""};
    SetPrintDialogProvider(recordProfile, &during);
    HDC dc = createdc01("Office", DMPAPER_A4, 0, 0, 1);
    EXPECT_NE(dc, nullptr) << c.label;
    if (dc) DeleteDC(dc);
    EXPECT_EQ(profileText(), c.text) << c.label;

    bool hadDefault = c.text.find(kHome) != std::string::npos;
    if (hadDefault) {
      EXPECT_EQ(during.text, replaced(c.text, kHome, kOffice)) << c.label;
    } else {
      EXPECT_NE(during.text.find(std::string("device=") + kOffice), std::string::npos)
          << c.label;
      EXPECT_EQ(during.text.compare(0, c.text.find_last_of('\n') + 1, c.text, 0,
                                    c.text.find_last_of('\n') + 1),
                0)
          << c.label << ": the lines before the new entry changed";
    }
  }
}

// A profile that starts with a byte order mark keeps its first section: the next call for
// the default printer still finds it.
TEST_F(PrintJobTest, ByteOrderMarkKeepsTheFirstSection) {
  setProfile(std::string("\xEF\xBB\xBF[windows]\r\ndevice=") + kHome + "\r\n");
  EXPECT_EQ(profileValue("windows", "device"), kHome);
  HDC dc = createdc01("Office", 0, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  DeleteDC(dc);
  ClearCallTrace();
  dc = createdc01("", 0, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  DeleteDC(dc);
  EXPECT_EQ(firstLine(traceLines(), "OpenPrinterA"), "OpenPrinterA \"Home\" ptr null");
}

// The file keeps its permissions, a symbolic link stays a link to the same file, and a
// hard link keeps sharing the file.
TEST_F(PrintJobTest, ProfileKeepsItsPermissionsAndLinks) {
  const std::string text = std::string("[windows]\ndevice=") + kHome + "\n";
  for (mode_t mode : {0600, 0640, 0604}) {
    std::remove(profilePath_.c_str());
    setProfile(text);
    ASSERT_EQ(chmod(profilePath_.c_str(), mode), 0);
    HDC dc = createdc01("Office", 0, 0, 0, 0);
    ASSERT_NE(dc, nullptr) << std::oct << mode;
    DeleteDC(dc);
    struct stat info;
    ASSERT_EQ(stat(profilePath_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(profileText(), text);
  }

  std::string target = testing_support::outputPath("profile-link-target.ini");
  writeText(target, text);
  std::remove(profilePath_.c_str());
  ASSERT_EQ(symlink("profile-link-target.ini", profilePath_.c_str()), 0);  // beside it
  HDC dc = createdc01("Office", 0, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  DeleteDC(dc);
  struct stat info;
  ASSERT_EQ(lstat(profilePath_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(readText(target), text);

  std::remove(profilePath_.c_str());
  std::string second = testing_support::outputPath("profile-second-name.ini");
  std::remove(second.c_str());
  writeText(profilePath_, text);
  ASSERT_EQ(link(profilePath_.c_str(), second.c_str()), 0);
  dc = createdc01("Office", 0, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  DeleteDC(dc);
  struct stat first, other;
  ASSERT_EQ(stat(profilePath_.c_str(), &first), 0);
  ASSERT_EQ(stat(second.c_str(), &other), 0);
  EXPECT_EQ(first.st_ino, other.st_ino) << "the hard link was split";
  EXPECT_EQ(first.st_nlink, 2u);
}

// Runs `body` in a child process without root's rights over files (as nobody when this
// process is root), and gives its exit code.
int runUnprivileged(const std::function<int()> &body) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that the child may read and not write, with the profile file in it.
class ReadOnlyProfile : public PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    folder_ = testing_support::outputPath(
        std::string("readonly-") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    mkdir(folder_.c_str(), 0755);
    chmod(folder_.c_str(), 0755);
    path_ = folder_ + "/profile.ini";
    SetProfilePath(path_.c_str());
  }
  void TearDown() override {
    chmod(folder_.c_str(), 0755);
    chmod(path_.c_str(), 0644);
    PrintJobTest::TearDown();
  }
  void makeReadOnly(mode_t fileMode) {
    if (testing_support::fileExists(path_)) chmod(path_.c_str(), fileMode);
    chmod(folder_.c_str(), 0555);
  }
  std::string folder_, path_;
};

// What a child saw: 0 when createdc01 gave null and the profile read as before inside it.
int namedPrinterCallFails(const char *printer) {
  HDC dc = createdc01(printer, 0, 0, 0, 0);
  if (dc) {
    DeleteDC(dc);
    return 1;  // a device context, for which printer?
  }
  return 0;
}

TEST_F(ReadOnlyProfile, FailedWriteGivesNullAndChangesNothing) {
  const std::string text = std::string("; mine\n[windows]\ndevice = ") + kHome + "\n";
  writeText(path_, text);
  makeReadOnly(0444);
  EXPECT_EQ(runUnprivileged([] { return namedPrinterCallFails("Office"); }), 0);
  EXPECT_EQ(readText(path_), text);

  // The default printer needs no write and still works.
  EXPECT_EQ(runUnprivileged([] {
              HDC dc = createdc01("", 0, 0, 0, 0);
              if (!dc) return 1;
              DeleteDC(dc);
              return 0;
            }),
            0);
}

TEST_F(ReadOnlyProfile, MissingProfileInAFolderThatCannotBeWrittenGivesNull) {
  makeReadOnly(0444);
  EXPECT_EQ(runUnprivileged([] { return namedPrinterCallFails("Office"); }), 0);
  EXPECT_FALSE(testing_support::fileExists(path_));
}

// A profile that cannot be read is never written: neither emptied nor deleted.
TEST_F(ReadOnlyProfile, UnreadableProfileIsNeverWritten) {
  const std::string text = std::string("[windows]\ndevice=") + kHome + "\n[Other]\nkeep=1\n";
  writeText(path_, text);
  chmod(path_.c_str(), 0);
  chmod(folder_.c_str(), 0777);  // even where it could be replaced
  EXPECT_EQ(runUnprivileged([] { return namedPrinterCallFails("Office"); }), 0);
  EXPECT_EQ(runUnprivileged([] {
              return WriteProfileStringA("windows", "device", "Office") ? 1 : 0;
            }),
            0);
  chmod(path_.c_str(), 0644);
  EXPECT_EQ(readText(path_), text);
}

// A profile that is not a regular file is neither read nor written.
TEST_F(PrintJobTest, ProfileThatIsAFolderIsNeverWritten) {
  std::remove(profilePath_.c_str());
  ASSERT_EQ(mkdir(profilePath_.c_str(), 0755), 0);
  EXPECT_EQ(createdc01("Office", 0, 0, 0, 0), nullptr);
  EXPECT_FALSE(WriteProfileStringA("windows", "device", kOffice));
  struct stat info;
  ASSERT_EQ(stat(profilePath_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  rmdir(profilePath_.c_str());
}

// The saved entry is what is written back, so an entry longer than one read can hold is
// not swapped out at all.
TEST_F(PrintJobTest, DefaultEntryLongerThanOneReadIsNotSwapped) {
  const std::string text = "[windows]\ndevice=Home," + std::string(260, 'x') + "\n";
  setProfile(text);
  EXPECT_EQ(createdc01("Office", 0, 0, 0, 0), nullptr);
  EXPECT_EQ(countLines(traceLines(), "WriteProfileStringA"), 0);
  EXPECT_EQ(profileText(), text);
}

TEST_F(PrintJobTest, NullPrinterNameGivesNullAndTouchesNothing) {
  std::string before = profileText();
  EXPECT_EQ(createdc01(nullptr, DMPAPER_A4, 0, 0, 0), nullptr);
  EXPECT_EQ(createdc01(nullptr, 0, 0, 0, 1), nullptr);
  EXPECT_EQ(countLines(traceLines(), "WriteProfileStringA"), 0);
  EXPECT_EQ(countLines(traceLines(), "OpenPrinterA"), 0);
  EXPECT_EQ(profileText(), before);
}

// Several programs at once, each making device contexts for named printers over and over:
// the user's default (or its absence) survives, and every call gets its printer.
TEST_F(PrintJobTest, ProgramsAtTheSameTimeKeepTheUsersDefault) {
  const std::string withDefault = std::string("[windows]\ndevice=") + kHome + "\n";
  // The two printers differ in resolution, which tells whose device context a call got.
  QPL_TEST_PRINTER home{};
  home.dpi = 300;
  addPrinter("Home", home);
  for (const std::string &text : {withDefault, std::string("[devices]\nOther=x\n")}) {
    setProfile(text);
    constexpr int kPrograms = 4, kCalls = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
      fflush(nullptr);
      pid_t child = fork();
      if (child == 0) {
        int wrong = 0;
        const char *printer = p % 2 ? "Office" : "Home";
        const int dpi = p % 2 ? 600 : 300;
        for (int i = 0; i < kCalls; ++i) {
          HDC dc = createdc01(printer, 0, 0, 0, 0);
          // The device context is for the named printer, not for another program's.
          if (!dc || GetDeviceCaps(dc, LOGPIXELSX) != dpi) ++wrong;
          if (dc) DeleteDC(dc);
        }
        _exit(wrong);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "calls without the named printer's device context";
    }
    EXPECT_EQ(profileText(), text);
    EXPECT_NE(profileValue("windows", "device"), "error");
  }
}

// The mutex that serialises the swap: one holder at a time across processes, given up
// when the holder ends.
TEST(NamedMutex, OneHolderAtATimeAndFreedWhenTheHolderEnds) {
  const char kName[] = "quorvel-test-mutex";
  HANDLE mine = CreateMutexA(nullptr, FALSE, kName);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(WaitForSingleObject(mine, INFINITE), WAIT_OBJECT_0);

  int pipeToParent[2];
  ASSERT_EQ(pipe(pipeToParent), 0);
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    HANDLE theirs = CreateMutexA(nullptr, FALSE, kName);
    DWORD first = WaitForSingleObject(theirs, 100);  // held by the parent
    DWORD second = WaitForSingleObject(theirs, 10000);  // the parent lets go
    char answer = first == WAIT_TIMEOUT && second == WAIT_OBJECT_0 ? 'y' : 'n';
    if (write(pipeToParent[1], &answer, 1) != 1) _exit(2);
    pause();  // ends holding the mutex, killed by the parent
    _exit(0);
  }
  close(pipeToParent[1]);
  usleep(300000);
  EXPECT_TRUE(ReleaseMutex(mine));
  char answer = 0;
  ASSERT_EQ(read(pipeToParent[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(WaitForSingleObject(mine, 50), static_cast<DWORD>(WAIT_TIMEOUT));  // the child has it
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(WaitForSingleObject(mine, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mine));
  EXPECT_FALSE(ReleaseMutex(mine));  // not held any more
  EXPECT_TRUE(CloseHandle(mine));
  EXPECT_FALSE(CloseHandle(mine));
  close(pipeToParent[0]);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, nullptr), nullptr);  // only named ones here
}

}  // namespace
