// SPDX-License-Identifier: MIT
// Loading and unloading libquorvel.so, without calling anything, leaves the user's files
// alone: a fresh process (/bin/true) with the library preloaded, its home, configuration
// folder, profile and temporary folder pointed at an empty folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

std::string libraryPath() {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  std::string path = std::string(dir ? dir : ".") + "/libquorvel.so";
  char resolved[4096];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// Sanitizer run-times that this process runs with must come first in a preload list,
// AddressSanitizer's before any other.
std::string sanitizerRuntimes() {
  std::ifstream maps("/proc/self/maps");
  std::string line, asan, others;
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    if (path.find("libasan.so") != std::string::npos && asan.empty()) asan = path + ":";
    if (path.find("libubsan.so") != std::string::npos && others.find(path) == std::string::npos)
      others += path + ":";
  }
  return asan + others;
}

std::vector<std::string> everythingBelow(const std::string &folder) {
  std::vector<std::string> found;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      found.push_back(folder + "/" + name);
      for (const std::string &inner : everythingBelow(folder + "/" + name)) found.push_back(inner);
    }
    closedir(dir);
  }
  return found;
}

TEST(LibraryLoading, CreatesNoFileAndWritesNoProfile) {
  std::string home = testing_support::outputPath("load-home");
  mkdir(home.c_str(), 0755);
  for (const std::string &path : everythingBelow(home)) std::remove(path.c_str());
  ASSERT_TRUE(everythingBelow(home).empty());

  std::string errors = testing_support::outputPath("load-stderr.txt");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string preload = "LD_PRELOAD=" + sanitizerRuntimes() + libraryPath();
    std::string profile = "QUORVEL_PROFILE=" + home + "/profile.ini";
    std::string homeVar = "HOME=" + home, config = "XDG_CONFIG_HOME=" + home + "/config",
                tmp = "TMPDIR=" + home;
    const char *env[] = {preload.c_str(), profile.c_str(), homeVar.c_str(), config.c_str(),
                         tmp.c_str(), "ASAN_OPTIONS=detect_leaks=0", nullptr};
    // The loader reports a library it cannot preload on stderr and goes on.
    FILE *log = std::fopen(errors.c_str(), "w");
    if (!log || dup2(fileno(log), 2) < 0) _exit(126);
    execle("/bin/true", "true", static_cast<char *>(nullptr), const_cast<char **>(env));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the preloaded library did not load";
  std::ifstream log(errors);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "") << "the library did not load";
  EXPECT_TRUE(everythingBelow(home).empty());
}

}  // namespace
