// SPDX-License-Identifier: MIT
// quorvel.dll's version resource as Windows' version API reads it: the project's version
// in the fixed part and in the strings, and the DLL's own names.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads the DLL's version resource and compares it with the version the build passes in as
// QUORVEL_VERSION. SetUp copies the whole resource block into data_, and the tests query that copy
// for the fixed part and, through text(), for single strings.
class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA("quorvel.dll", &ignored);
    ASSERT_GT(size, 0u) << "quorvel.dll has no version resource";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA("quorvel.dll", 0, size, data_.data()));
  }
  std::string text(const char *name) {
    void *value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(data_.data(), path.c_str(), &value, &length) || !value) return "<none>";
    return static_cast<const char *>(value);
  }
  // VerQueryValueA returns pointers into this block, so it must stay unchanged while they are in
  // use.
  std::vector<char> data_;
};

TEST_F(VersionResource, FixedPartCarriesTheProjectVersionOfADll) {
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(QUORVEL_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  // Each half packs two 16-bit numbers: version 1.2.3 gives 0x00010002 here and 0x00030000 in the
  // low half.
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
}

TEST_F(VersionResource, StringsNameTheProductAndItsVersion) {
  EXPECT_EQ(text("FileVersion"), QUORVEL_VERSION);
  EXPECT_EQ(text("ProductVersion"), QUORVEL_VERSION);
  EXPECT_EQ(text("ProductName"), "quorvel");
  EXPECT_EQ(text("OriginalFilename"), "quorvel.dll");
  EXPECT_NE(text("FileDescription"), "<none>");
}

}  // namespace
