// SPDX-License-Identifier: MIT
// A CUPS scheduler that stops answering (SIGSTOP) costs each call the time limit at most:
// the test starts a scheduler of its own with tests/cups-fixture.sh (as root), stops it in
// the middle of a job, and times EndDoc, createdc01 and a profile read.
#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "printjob_fixture.h"

using namespace printjob_testing;

namespace {

constexpr double kTimeoutSeconds = 2;

// Sets an environment variable until the end of the scope.
struct ScopedEnv {
  std::string name;
  bool had;
  std::string saved;
  ScopedEnv(const char *variable, const std::string &value)
      : name(variable), had(std::getenv(variable) != nullptr),
        saved(had ? std::getenv(variable) : "") {
    setenv(variable, value.c_str(), 1);
  }
  ~ScopedEnv() { had ? setenv(name.c_str(), saved.c_str(), 1) : unsetenv(name.c_str()); }
};

class HungScheduler : public PrintJobTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "starting a scheduler of its own needs root";
    if (commandOutput("command -v cupsd").empty()) GTEST_SKIP() << "cupsd is not installed";
    char folder[] = "/tmp/quorvel-hang-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    state_ = folder;
    std::string script = testing_support::sourcePath("tests/cups-fixture.sh");
    std::string started =
        commandOutput("QUORVEL_CUPS_STATE=" + state_ + " bash '" + script + "' start 2>&1");
    size_t at = started.find("export CUPS_SERVER=");
    ASSERT_NE(at, std::string::npos) << started;
    server_ = started.substr(at + 19, started.find('\n', at) - at - 19);
    std::ifstream(state_ + "/cupsd.pid") >> pid_;
    ASSERT_GT(pid_, 0);
    PrintJobTest::SetUp();
    SetCupsEnabled(TRUE);
    cupsSetServer(server_.c_str());
  }
  void TearDown() override {
    if (pid_ > 0) kill(pid_, SIGCONT);
    cupsSetServer(nullptr);
    if (!state_.empty()) {
      commandOutput("QUORVEL_CUPS_STATE=" + state_ + " bash '" +
          testing_support::sourcePath("tests/cups-fixture.sh") + "' stop");
      commandOutput("rm -rf '" + state_ + "'");
    }
    if (pid_ > 0) PrintJobTest::TearDown();
  }

  // Waits until a scheduler that did not answer is asked again.
  static void letTheHoldOffPass() {
    std::this_thread::sleep_for(std::chrono::duration<double>(kTimeoutSeconds + 0.2));
  }

  std::string state_, server_;
  pid_t pid_ = 0;
};

double secondsFor(const std::function<void()> &call) {
  auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(HungScheduler, EveryCallReturnsWithinTheTimeLimit) {
  ScopedEnv timeout("QUORVEL_CUPS_TIMEOUT", std::to_string(kTimeoutSeconds));
  const char kQueue[] = "QuorvelPDF";
  const double limit = kTimeoutSeconds + 1;

  // While the scheduler answers, the queue is a printer.
  HDC dc = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(startdoc01(dc, "hung-scheduler"), 0);
  ASSERT_GT(StartPage(dc), 0);
  overlayrect(dc, 100, 100, 500, 500, 0, 0, 0, 0, 0, 0, 10);
  ASSERT_GT(EndPage(dc), 0);
  std::string before = profileText();

  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  int ended = 0;
  double seconds = secondsFor([&] { ended = EndDoc(dc); });
  EXPECT_LE(seconds, limit) << "EndDoc";
  EXPECT_LE(ended, 0) << "a job the scheduler never took is no success";
  DeleteDC(dc);

  letTheHoldOffPass();
  HDC queued = nullptr;
  seconds = secondsFor([&] { queued = createdc01(kQueue, DMPAPER_A4, 0, 0, 0); });
  EXPECT_LE(seconds, limit) << "createdc01 of the queue";
  EXPECT_EQ(queued, nullptr);
  if (queued) DeleteDC(queued);

  // A printer of another driver still works, after one wait at most.
  letTheHoldOffPass();
  HDC office = nullptr;
  seconds = secondsFor([&] { office = createdc01("Office", DMPAPER_A4, 0, 0, 0); });
  EXPECT_LE(seconds, limit) << "createdc01 of a test printer";
  EXPECT_NE(office, nullptr);
  if (office) DeleteDC(office);
  EXPECT_EQ(profileText(), before);

  letTheHoldOffPass();
  char names[1024];
  seconds = secondsFor([&] { GetProfileStringA("devices", nullptr, "", names, sizeof names); });
  EXPECT_LE(seconds, limit) << "the list of printers";
  EXPECT_STREQ(names, "Home");  // the test printers, and no CUPS destination

  // Once the scheduler goes on, its queue is back.
  ASSERT_EQ(kill(pid_, SIGCONT), 0);
  letTheHoldOffPass();
  EXPECT_EQ(profileValue("devices", kQueue), "quorvel,CUPS:QuorvelPDF");
}

}  // namespace
