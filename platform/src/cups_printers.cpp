// SPDX-License-Identifier: MIT
// The printing system's driver: CUPS destinations as printers, and finished documents
// handed to CUPS.  Every request has a time limit (QUORVEL_CUPS_TIMEOUT seconds, 10 by
// default): the CUPS client library waits on a scheduler that hangs for minutes whatever
// its own time-outs say, so each request runs on a thread of its own, and the call gives
// up on it when the limit passes.  After that, CUPS is left out for as long again instead
// of making each following call wait once more.
#include <cups/cups.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "printing.h"

namespace qpl {
namespace {

constexpr double kDefaultTimeoutSeconds = 10;
constexpr int kCupsDriverExtra = 16;  // the CUPS driver's private part: a signature

using Clock = std::chrono::steady_clock;

std::atomic<int> cupsSwitch{-1};  // -1: not decided yet
std::atomic<int> lastJob{0};
std::atomic<Clock::rep> unansweredUntil{0};  // CUPS is left out until then

bool cupsEnabled() {
  if (cupsSwitch < 0) {
    const char *env = std::getenv("QUORVEL_CUPS");
    cupsSwitch = (env && std::strcmp(env, "0") == 0) ? 0 : 1;
  }
  return cupsSwitch == 1;
}

double timeoutSeconds() {
  const char *env = std::getenv("QUORVEL_CUPS_TIMEOUT");
  if (!env || !*env) return kDefaultTimeoutSeconds;
  char *end = nullptr;
  double seconds = std::strtod(env, &end);
  if (*end != '\0' || !(seconds > 0) || seconds > 86400) return kDefaultTimeoutSeconds;
  return seconds;
}

// The scheduler as the calling thread's CUPS settings name it (they are per thread).
struct Scheduler {
  std::string server;
  int port;
  http_encryption_t encryption;
  std::string user;
};

// Whether CUPS is to be asked now, and where.
std::optional<Scheduler> schedulerToAsk() {
  if (!cupsEnabled() || Clock::now().time_since_epoch().count() < unansweredUntil)
    return std::nullopt;
  return Scheduler{cupsServer(), ippPort(), cupsEncryption(), cupsUser()};
}

http_t *connect(const Scheduler &scheduler) {
  cupsSetUser(scheduler.user.c_str());
  return httpConnect2(scheduler.server.c_str(), scheduler.port, nullptr, AF_UNSPEC,
                      scheduler.encryption, 1, 30000, nullptr);
}

// Runs `work` on a thread of its own and waits for it within the time limit.  A result
// that comes after the call gave up goes to `late` (to undo what it did) instead.
template <typename Result>
std::optional<Result> withinTimeLimit(std::function<Result()> work,
                                      std::function<void(Result &)> late) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, abandoned = false;
    Result result{};
  };
  auto shared = std::make_shared<Shared>();
  double seconds = timeoutSeconds();
  try {
    std::thread([shared, work, late] {
      Result result = work();
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->abandoned) {
        late(result);
        return;
      }
      shared->result = std::move(result);
      shared->done = true;
      shared->finished.notify_all();
    }).detach();
  } catch (const std::system_error &) {
    return std::nullopt;
  }
  std::unique_lock<std::mutex> lock(shared->mutex);
  if (!shared->finished.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return shared->done; })) {
    shared->abandoned = true;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(seconds));
    unansweredUntil = until.time_since_epoch().count();
    return std::nullopt;
  }
  return std::move(shared->result);
}

PrinterInfo cupsPrinter(const cups_dest_t &dest) {
  PrinterInfo info;
  info.name = dest.name;
  info.driver = &cupsPrinterDriver;
  const char *uri = cupsGetOption("device-uri", dest.num_options, dest.options);
  info.keepsLaidOutSheet = uri && std::strncmp(uri, "cups-pdf:", 9) == 0;
  info.settings.driverExtra = kCupsDriverExtra;
  const char *media = cupsGetOption("media", dest.num_options, dest.options);
  if (const PaperSize *paper = media ? findPaperByMedia(media) : nullptr)
    info.settings.paperSize = paper->code;
  return info;
}

struct Destinations {
  std::vector<PrinterInfo> printers;
  std::string defaultName;
};

Destinations askForDestinations(const Scheduler &scheduler) {
  Destinations found;
  http_t *http = connect(scheduler);
  if (!http) return found;
  cups_dest_t *dests = nullptr;
  int count = cupsGetDests2(http, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;
    found.printers.push_back(cupsPrinter(dests[i]));
    if (dests[i].is_default) found.defaultName = dests[i].name;
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  return found;
}

void listDestinations(std::vector<PrinterInfo> *printers, std::string *defaultName) {
  std::optional<Scheduler> scheduler = schedulerToAsk();
  if (!scheduler) return;
  std::optional<Destinations> found = withinTimeLimit<Destinations>(
      [scheduler] { return askForDestinations(*scheduler); }, [](Destinations &) {});
  if (!found) return;
  printers->insert(printers->end(), found->printers.begin(), found->printers.end());
  *defaultName = found->defaultName;
}

// Hands the finished PDF to CUPS with the sheet, sides and copies of the device mode.
// The pages already carry their orientation; the filters turn landscape pages onto the
// sheet themselves (an orientation-requested of landscape would turn them once more).
bool printWithCups(const PrinterInfo &printer, const PrintRequest &request) {
  const DEVMODEA *mode = request.mode;
  const PaperSize *paper = findPaper(mode->dmPaperSize);
  if (!paper) paper = findPaper(DMPAPER_A4);
  bool landscape = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  std::vector<std::pair<std::string, std::string>> jobOptions = {{"media", paper->media}};
  if (!landscape) jobOptions.emplace_back("orientation-requested", "3");
  if (landscape && printer.keepsLaidOutSheet) {
    // cups-pdf writes the sheet it is given: a landscape sheet keeps landscape pages whole.
    char size[64];
    std::snprintf(size, sizeof size, "Custom.%ldx%ld", std::lround(request.pageWidthPt),
                  std::lround(request.pageHeightPt));
    jobOptions.emplace_back("PageSize", size);
  }
  if (mode->dmFields & DM_DUPLEX) {
    const char *sides = mode->dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                        : mode->dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                             : "one-sided";
    jobOptions.emplace_back("sides", sides);
  }
  if ((mode->dmFields & DM_COPIES) && mode->dmCopies > 1)
    jobOptions.emplace_back("copies", std::to_string(mode->dmCopies));

  std::optional<Scheduler> scheduler = schedulerToAsk();
  if (!scheduler) {
    lastJob = 0;
    return false;
  }
  struct Job {
    int number = 0;
  };
  std::string name = printer.name, path = request.pdfPath;
  std::string title = request.title.empty() ? "quorvel" : request.title;
  std::optional<Job> sent = withinTimeLimit<Job>(
      [=] {
        Job sent;
        int count = 0;
        cups_option_t *options = nullptr;
        for (const auto &option : jobOptions)
          count = cupsAddOption(option.first.c_str(), option.second.c_str(), count, &options);
        if (http_t *http = connect(*scheduler)) {
          sent.number =
              cupsPrintFile2(http, name.c_str(), path.c_str(), title.c_str(), count, options);
          httpClose(http);
        }
        cupsFreeOptions(count, options);
        return sent;
      },
      // A job that CUPS took after the call reported failure must not print after all.
      [=](Job &late) {
        if (late.number <= 0) return;
        if (http_t *http = connect(*scheduler)) {
          cupsCancelJob2(http, name.c_str(), late.number, 0);
          httpClose(http);
        }
      });
  int job = sent ? sent->number : 0;
  lastJob = job;
  return job > 0;
}

}  // namespace

const PrinterDriver cupsPrinterDriver = {"CUPS", listDestinations, printWithCups};

int lastCupsJob() { return lastJob; }
void setCupsEnabled(bool enabled) { cupsSwitch = enabled ? 1 : 0; }

}  // namespace qpl
