// SPDX-License-Identifier: MIT
// The address conversion keeps nothing between calls: eight threads converting the worked
// examples at the same moment get what one thread gets (and ThreadSanitizer, which runs
// the Threads tests, sees no shared state).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "address_examples.h"
#include "quorvel.h"

namespace {

std::vector<std::string> convertAll() {
  std::vector<std::string> results;
  char data[QUORVEL_ADDRESS_DATA_SIZE];
  for (const address_examples::Example &e : address_examples::kWorkedExamples) {
    const int r = e.town ? yubardata02u(e.postal, e.address, e.town, data, sizeof data)
                         : yubardata01u(e.postal, e.address, data, sizeof data);
    results.push_back(std::to_string(r) + " " + data);
  }
  for (const address_examples::RuleCase &c : address_examples::kRuleCases) {
    const int r = yubardata01u("1000001", c.address, data, sizeof data);
    results.push_back(std::to_string(r) + " " + data);
  }
  return results;
}

TEST(ThreadsAddressData, EightThreadsGetWhatOneGets) {
  const std::vector<std::string> alone = convertAll();
  std::vector<std::vector<std::string>> seen(8);
  std::vector<std::thread> threads;
  for (auto &s : seen)
    threads.emplace_back([&s] {
      for (int round = 0; round < 50; ++round) s = convertAll();
    });
  for (std::thread &t : threads) t.join();
  for (const auto &s : seen) EXPECT_EQ(s, alone);
}

}  // namespace
