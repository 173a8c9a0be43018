// SPDX-License-Identifier: MIT
// libquorvel.so's dynamic symbol table holds the exported functions and nothing else of
// the library's own; libquorvel_platform.so's holds the functions its headers declare and
// nothing of the C++ library it is written with.  Both carry their versioned SONAME.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "quorvel_export_list.h"

namespace {

std::string buildPath(const std::string &name) {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

// The lines of a command's standard output that match a sscanf format of one string.
std::set<std::string> commandWords(const std::string &command, const char *format) {
  std::set<std::string> words;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return words;
  char line[4096], word[4000];
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, format, word) == 1) words.insert(word);
  if (pclose(pipe) != 0) words.insert("<" + command + " failed>");
  return words;
}

std::set<std::string> definedSymbols(const std::string &library) {
  return commandWords("nm -D --defined-only " + buildPath(library) + " 2>&1", "%*s %*s %3999s");
}

std::set<std::string> libraryExports() {
  std::set<std::string> names;
  for (const auto &e : quorvel_exports::kLibrary) names.insert(e.name);
  return names;
}

TEST(SharedLibrary, DefinesExactlyTheExportedFunctions) {
  EXPECT_EQ(definedSymbols("libquorvel.so"), libraryExports());
}

TEST(SharedLibrary, EveryNameResolvesAfterLoading) {
  void *library = dlopen(buildPath("libquorvel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string &name : libraryExports())
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  EXPECT_EQ(dlsym(library, "customerCodeBuild"), nullptr);
  dlclose(library);
}

TEST(SharedLibrary, PlatformLayerExportsOnlyWhatItsHeadersDeclare) {
  const std::set<std::string> declared(std::begin(quorvel_exports::kPlatform),
                                       std::end(quorvel_exports::kPlatform));
  ASSERT_GT(declared.size(), 50u);
  EXPECT_TRUE(declared.count("CreatePageDC") && declared.count("TextOutW"));
  EXPECT_EQ(definedSymbols("libquorvel_platform.so"), declared);
}

TEST(SharedLibrary, EachLibraryCarriesItsMajorVersionInItsSoname) {
  const std::string major = std::string(QUORVEL_VERSION).substr(0, std::string(QUORVEL_VERSION).find('.'));
  for (const std::string library : {"libquorvel", "libquorvel_platform"}) {
    SCOPED_TRACE(library);
    const std::set<std::string> soname = commandWords(
        "readelf -d " + buildPath(library + ".so") + " | grep SONAME", "%*s (SONAME) Library soname: [%3999[^]]");
    EXPECT_EQ(soname, std::set<std::string>{library + ".so." + major});
  }
  // The program links against the versioned name, as an installed program would.
  const std::set<std::string> needed = commandWords(
      "readelf -d " + buildPath("quorvel") + " | grep NEEDED", "%*s (NEEDED) Shared library: [%3999[^]]");
  EXPECT_TRUE(needed.count("libquorvel.so." + major)) << "the tool needs the versioned library";
}

}  // namespace
