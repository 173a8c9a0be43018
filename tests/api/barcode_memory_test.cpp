// SPDX-License-Identifier: MIT
// barcode02 and yubar02 build the pictures into a caller's buffer: the exact bytes that
// barcode01 and yubar01 write to a file, the same results, the size a buffer needs when no
// buffer is given, and a buffer that is too small left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "barcode_test_helpers.h"
#include "quorvel.h"
#include "test_files.h"

namespace {

using namespace barcode_test;
using testing_support::fileExists;
using testing_support::readFile;

// One picture, made once through the file writer and once into memory.
struct PictureCase {
  const char *what;
  // Both functions carry the same picture arguments and differ only in where the bytes go, so the
  // test can treat both barcode kinds alike.
  std::function<int(const char *fileName)> toFile;
  std::function<int(unsigned char *buffer, int bufferSize)> toMemory;
};

void PrintTo(const PictureCase &c, std::ostream *os) { *os << c.what; }

PictureCase ean13(const char *what, const char *digits, int moduleWidth, int barHeight,
                  int guardExtension) {
  // The lambdas copy the pointers, not the text behind them, so the digits must outlive the test
  // case. String literals do.
  return {what,
          [=](const char *file) { return barcode01(digits, moduleWidth, barHeight, guardExtension, file); },
          [=](unsigned char *buffer, int size) {
            return barcode02(digits, moduleWidth, barHeight, guardExtension, buffer, size);
          }};
}

PictureCase customer(const char *what, const char *address) {
  return {what, [=](const char *file) { return yubar01(address, file); },
          [=](unsigned char *buffer, int size) { return yubar02(address, buffer, size); }};
}

// Fills each buffer before a call, so that a write where none is allowed becomes visible.
const unsigned char kUntouched = 0xA5;

class PictureInMemory : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureInMemory, MatchesTheFileWriterAtEveryBufferSize) {
  const PictureCase &c = GetParam();
  const std::string path = testFile();
  const int fileResult = c.toFile(path.c_str());
  // Whether a file appeared, not the sign of the result, decides which expectations apply below.
  const bool written = fileExists(path);
  const Bytes file = written ? readFile(path) : Bytes();

  // Without a buffer: the size of the file, or the writer's refusal.
  const int needed = c.toMemory(nullptr, 0);
  if (!written) {
    ASSERT_LT(fileResult, 0);
    // Refused data must give the same code here as from the file writer; a positive size would
    // make a caller allocate a buffer for a picture that can't be made.
    EXPECT_EQ(needed, fileResult) << "a refusal comes before the size";
  } else {
    EXPECT_EQ(needed, static_cast<int>(file.size()));
  }
  EXPECT_EQ(c.toMemory(nullptr, 100000), needed) << "the size given with a null buffer is ignored";

  // Buffers of the exact size, one byte more, one byte less, none and a negative size.
  const int exact = written ? static_cast<int>(file.size()) : 1100;
  for (int size : {exact, exact + 1, exact - 1, 0, -1}) {
    // The buffer has one byte more than the picture, so there is a byte to inspect behind it, and
    // it is filled anew for each size.
    Bytes buffer(static_cast<size_t>(exact + 1), kUntouched);
    const int result = c.toMemory(buffer.data(), size);
    if (!written) {
      // Data is judged before the size: eleven digits give -2 even with a size of 0 or -1, where
      // valid digits would give -1.
      EXPECT_EQ(result, fileResult) << "buffer of " << size;
      EXPECT_EQ(buffer, Bytes(buffer.size(), kUntouched)) << "refused data wrote into the buffer";
    } else if (size >= exact) {
      EXPECT_EQ(result, fileResult) << "buffer of " << size;
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + exact), file) << "buffer of " << size;
      // This holds for the size exact + 1 as well: spare room is left alone, not cleared.
      EXPECT_EQ(buffer[exact], kUntouched) << "wrote past the picture";
    } else {
      // One missing byte is enough for -1, and nothing is written then, not even a header that
      // would have fitted.
      EXPECT_EQ(result, -1) << "buffer of " << size;
      EXPECT_EQ(buffer, Bytes(buffer.size(), kUntouched)) << "a short buffer was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ean13, PictureInMemory,
    ::testing::Values(ean13("worked example, module 1", "490123456789", 1, 10, 3),
                      ean13("worked example, module 2", "490123456789", 2, 10, 3),
                      ean13("module 0 draws as 1", "978030640615", 0, 20, 5),
                      ean13("module 3 draws as 2", "978030640615", 3, 20, 5),
                      ean13("no guard rows", "000000000000", 1, 1, 0),
                      ean13("negative guard counts as none", "590123412345", 2, 30, -7),
                      ean13("guard clamped to 64, largest picture", "999999999999", 2, 1000, 200),
                      ean13("letter drawn as 0", "A00000000000", 1, 12, 2),
                      ean13("thirteenth character in the check digit's place", "4901234567895", 1,
                            12, 2),
                      ean13("eleven digits refused", "49012345678", 1, 10, 3),
                      ean13("fifteen characters refused", "490123456789012", 2, 10, 3),
                      ean13("null digits refused", nullptr, 2, 10, 3)));

INSTANTIATE_TEST_SUITE_P(
    Customer, PictureInMemory,
    ::testing::Values(customer("postal code only", "263-0023"),
                      customer("postal code and number", "2630023-3-1-1"),
                      customer("empty address", ""),
                      customer("letter's digit dropped at position 20", "1234567890123456789Z"),
                      customer("character beyond position 20 never read", "ABCDEFGHIJk"),
                      customer("21 characters refused", "123456789012345678901"),
                      customer("lower-case letter refused", "263-0o23"),
                      customer("null address refused", nullptr)));

// The addresses run from empty to the full twenty positions, so the size can't depend on how many
// are used.
TEST(PictureInMemory, CustomerPictureIs1070BytesWhateverTheAddress) {
  for (const char *address : {"", "263-0023", "ZZZZZZZZZZ", "12345678901234567890"})
    EXPECT_EQ(yubar02(address, nullptr, 0), 1070) << address;
}

TEST(PictureInMemory, Ean13SizeFollowsTheClampedGeometry) {
  struct {
    // The sizes come from the clamped numbers. {-4, 0, -1} counts as 1, 1, 0 and needs 62 + 20 =
    // 82 bytes, while {9, 5000, 5000} counts as 2, 128, 64 and needs 62 + 32 * 192 = 6206. A
    // caller who works out the size from unclamped arguments would get it wrong.
    int moduleWidth, barHeight, guardExtension, size;
  } const cases[] = {
      {1, 10, 3, 62 + 20 * 13}, {2, 10, 3, 62 + 32 * 13}, {1, 1, 0, 62 + 20},
      {-4, 0, -1, 62 + 20},     {2, 128, 64, 6206},       {9, 5000, 5000, 6206},
  };
  for (const auto &c : cases)
    EXPECT_EQ(barcode02("490123456789", c.moduleWidth, c.barHeight, c.guardExtension, nullptr, 0),
              c.size)
        << c.moduleWidth << " " << c.barHeight << " " << c.guardExtension;
}

}  // namespace
