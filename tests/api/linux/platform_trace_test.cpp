// SPDX-License-Identifier: MIT
// The layer's call trace: off until a caller turns it on, whole lines from any number of
// threads, and bounded however long a process keeps it on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "call_trace.h"
#include "quorvel.h"

namespace {

std::vector<std::string> traceLines() {
  std::istringstream in(GetCallTrace());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CallTrace, RecordsOnlyWhileTurnedOn) {
  HDC page = CreatePageDC(200, 200, 600, 600);
  ASSERT_NE(page, nullptr);
  ClearCallTrace();
  ASSERT_FALSE(SetCallTraceEnabled(FALSE)) << "the trace is off unless a caller turned it on";
  overlayline(page, 10, 10, 50, 50, 0, 0, 0, 30);
  EXPECT_STREQ(GetCallTrace(), "");

  EXPECT_FALSE(SetCallTraceEnabled(TRUE));
  overlayline(page, 10, 10, 50, 50, 0, 0, 0, 30);
  const std::vector<std::string> lines = traceLines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front(), "GetDeviceCaps 88");
  EXPECT_EQ(lines[7], "LineTo 118 118");

  EXPECT_TRUE(SetCallTraceEnabled(FALSE));
  overlayline(page, 10, 10, 50, 50, 0, 0, 0, 30);
  EXPECT_EQ(traceLines(), lines) << "calls made after the trace was turned off were recorded";
  ClearCallTrace();
  DeleteDC(page);
}

TEST(ThreadsCallTrace, LinesFromManyThreadsStayWhole) {
  testing_support::CallTraceOn trace;
  constexpr int kThreads = 8, kCalls = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HDC page = CreatePageDC(50, 50, 96, 96);
      for (int i = 0; i < kCalls; ++i) SetTextCharacterExtra(page, t * 1000 + i);
      DeleteDC(page);
    });
  }
  for (std::thread &th : threads) th.join();
  std::vector<int> seen(kThreads * 1000, 0);
  int extraLines = 0;
  for (const std::string &line : traceLines()) {
    if (line.rfind("SetTextCharacterExtra ", 0) != 0) continue;
    ++extraLines;
    const int value = std::stoi(line.substr(22));
    ASSERT_GE(value, 0) << line;
    ASSERT_LT(value, kThreads * 1000) << line;
    ++seen[static_cast<size_t>(value)];
  }
  EXPECT_EQ(extraLines, kThreads * kCalls);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(seen[static_cast<size_t>(t * 1000 + i)], 1);
}

// A trace left on keeps the newest lines within its bound and says how many went.
TEST(CallTrace, KeepsTheNewestLinesWithinItsBound) {
  testing_support::CallTraceOn trace;
  constexpr size_t kBound = size_t{16} << 20;
  std::string text(64 * 1024, 'a');  // each call traces a line of about 64 KiB
  const int calls = 400;             // about 26 MiB in all
  for (int i = 0; i < calls; ++i) {
    const std::string number = std::to_string(i);
    text.replace(0, 8, std::string(8 - number.size(), '0') + number);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  }
  const std::string kept = GetCallTrace();
  EXPECT_LE(kept.size(), kBound + 100);
  EXPECT_GE(kept.size(), kBound / 2);
  const std::vector<std::string> lines = traceLines();
  ASSERT_GE(lines.size(), 2u);
  // The first line counts the dropped lines; the others are the newest calls, in order.
  const int dropped = calls - static_cast<int>(lines.size() - 1);
  EXPECT_EQ(lines.front(), "# " + std::to_string(dropped) + " earlier lines dropped");
  for (size_t i = 1; i < lines.size(); ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08d", dropped + static_cast<int>(i) - 1);
    ASSERT_EQ(lines[i].substr(0, 29), std::string("MultiByteToWideChar 65001 0 \"")) << i;
    EXPECT_EQ(lines[i].substr(29, 8), expected) << i;
  }
  ClearCallTrace();
  EXPECT_STREQ(GetCallTrace(), "") << "the count of dropped lines goes with the trace";
}

}  // namespace
