// SPDX-License-Identifier: MIT
// libquorvel.so's dynamic symbol table holds the exported functions and nothing else of
// the library's own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const std::set<std::string> kExports = {
    "barcode01",  "createdc01",  "overlaybmp",   "overlaycircle", "overlayline",
    "overlaypie", "overlayrect", "overlayrrect", "overlaytext",   "overlaytextu",
    "startdoc01", "yubar00",     "yubar01",      "barcode02",     "overlaybmp02",
    "yubar02"};

std::string libraryPath() {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/libquorvel.so";
}

TEST(SharedLibrary, DefinesExactlyTheExportedFunctions) {
  std::string command = "nm -D --defined-only " + libraryPath() + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> defined;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], type[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) defined.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(defined, kExports);
}

TEST(SharedLibrary, EveryNameResolvesAfterLoading) {
  void *library = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string &name : kExports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  EXPECT_EQ(dlsym(library, "customerCodeBuild"), nullptr);
  dlclose(library);
}

}  // namespace
