// SPDX-License-Identifier: MIT
// Files for tests: a fresh folder per test program run, inside the working directory.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A path inside "test-output/<program>/" below the working directory, created on first use.
std::string outputPath(const std::string &name);
// The whole file, or an empty vector when it cannot be read.
std::vector<unsigned char> readFile(const std::string &path);
bool fileExists(const std::string &path);
void writeFile(const std::string &path, const std::vector<unsigned char> &bytes);
// A path below the source tree.
std::string sourcePath(const std::string &relative);

}  // namespace testing_support
