// SPDX-License-Identifier: MIT
// The layer and a CUPS scheduler of the test's own, started with tests/cups-fixture.sh (as
// root): what each call asks of it, read in the scheduler's access log, and a scheduler
// that stops answering (SIGSTOP) in the middle of a job, which costs each call the time
// limit at most (EndDoc, createdc01, a profile read timed).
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

class OwnScheduler : public PrintJobTest {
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

// Requests in the scheduler's access log.
int loggedRequests(const std::string &state) {
  std::ifstream log(state + "/log/access_log");
  std::string line;
  int n = 0;
  while (std::getline(log, line)) n += line.find("\"POST ") != std::string::npos;
  return n;
}

// The requests so far, once the scheduler has logged them all (it logs a request after
// answering it): the count that holds still for a third of a second, within 5 s.
int requestsSoFar(const std::string &state) {
  int count = loggedRequests(state), still = 0;
  for (int i = 0; i < 50 && still < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int now = loggedRequests(state);
    still = now == count ? still + 1 : 0;
    count = now;
  }
  return count;
}

// CUPS is asked for its destinations once per call, however often the call looks a
// printer up: the default entry that follows CUPS costs one listing, as a printer's entry.
TEST_F(OwnScheduler, EachCallAsksForTheDestinationsOnce) {
  std::remove(profilePath_.c_str());  // no entry of the user's own: the CUPS default counts
  ScopedEnv destination("LPDEST", "QuorvelPDF");
  struct Call {
    const char *label;
    std::function<void()> call;
  } calls[] = {
      {"a printer's devices entry", [] { profileValue("devices", "QuorvelPDF"); }},
      {"the default entry", [] { profileValue("windows", "device"); }},
      {"the list of printers",
       [] {
         char names[512];
         GetProfileStringA("devices", nullptr, "", names, sizeof names);
       }},
  };
  int oneListing = -1;
  for (const Call &c : calls) {
    int before = requestsSoFar(state_);
    c.call();
    int asked = requestsSoFar(state_) - before;
    EXPECT_GT(asked, 0) << c.label;
    if (oneListing < 0) oneListing = asked;
    EXPECT_EQ(asked, oneListing) << c.label;
  }
  EXPECT_EQ(profileValue("windows", "device"), "QuorvelPDF,quorvel,CUPS:QuorvelPDF");
}

// The time that the call alone takes (recorded with the test's results, as `label`).
double secondsFor(const char *label, const std::function<void()> &call) {
  auto start = std::chrono::steady_clock::now();
  call();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::testing::Test::RecordProperty(label, std::to_string(seconds));
  return seconds;
}

// Each call that finds the scheduler stopped waits for it once, within the time limit.
// Programs of the user take turns for the default printer: a test program waits for no
// other (the fixture gives each its own runtime folder), so the time is the call's own.
TEST_F(OwnScheduler, EveryCallReturnsWithinTheTimeLimit) {
  const char kQueue[] = "QuorvelPDF";
  const double limit = kTimeoutSeconds + 1;

  // While the scheduler answers, the queue is a printer (at the usual limit: a loaded
  // machine may keep a scheduler that has just started from answering within the short one).
  HDC dc = createdc01(kQueue, DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(startdoc01(dc, "hung-scheduler"), 0);
  ASSERT_GT(StartPage(dc), 0);
  overlayrect(dc, 100, 100, 500, 500, 0, 0, 0, 0, 0, 0, 10);
  ASSERT_GT(EndPage(dc), 0);
  std::string before = profileText();

  ScopedEnv timeout("QUORVEL_CUPS_TIMEOUT", std::to_string(kTimeoutSeconds));
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  int ended = 0;
  double seconds = secondsFor("EndDoc", [&] { ended = EndDoc(dc); });
  EXPECT_LE(seconds, limit) << "EndDoc";
  EXPECT_LE(ended, 0) << "a job the scheduler never took is no success";
  DeleteDC(dc);

  letTheHoldOffPass();
  HDC queued = nullptr;
  seconds = secondsFor("createdc01_queue",
                       [&] { queued = createdc01(kQueue, DMPAPER_A4, 0, 0, 0); });
  EXPECT_LE(seconds, limit) << "createdc01 of the queue";
  EXPECT_EQ(queued, nullptr);
  if (queued) DeleteDC(queued);

  // A printer of another driver still works, after one wait at most.
  letTheHoldOffPass();
  HDC office = nullptr;
  seconds = secondsFor("createdc01_test_printer",
                       [&] { office = createdc01("Office", DMPAPER_A4, 0, 0, 0); });
  EXPECT_LE(seconds, limit) << "createdc01 of a test printer";
  EXPECT_NE(office, nullptr);
  if (office) DeleteDC(office);
  EXPECT_EQ(profileText(), before);

  letTheHoldOffPass();
  char names[1024];
  seconds = secondsFor("printer_list", [&] {
    GetProfileStringA("devices", nullptr, "", names, sizeof names);
  });
  EXPECT_LE(seconds, limit) << "the list of printers";
  EXPECT_STREQ(names, "Home");  // the test printers, and no CUPS destination

  // Once the scheduler goes on, its queue is back (as soon as it has worked through the
  // requests that waited for it, which a loaded machine may take longer than the limit for).
  ASSERT_EQ(kill(pid_, SIGCONT), 0);
  std::string entry;
  for (int attempt = 0; attempt < 5 && entry.empty(); ++attempt) {
    letTheHoldOffPass();
    entry = profileValue("devices", kQueue);
  }
  EXPECT_EQ(entry, "quorvel,CUPS:QuorvelPDF");
}

}  // namespace
