// SPDX-License-Identifier: MIT
// yubar00 (the code string), yubar01 and yubar02 (the customer barcode picture as a file
// and into a caller's buffer).
#include <cstring>

#include "barcode/barcode_images.h"
#include "barcode/customer_code.h"
#include "quorvel.h"

namespace quorvel {
namespace {

// Three bars per code character: whether each covers the upper and the lower band
// (every bar covers the middle band).
struct BarRow {
  char character;
  const char *upper;
  const char *lower;
};

constexpr BarRow kBarTable[] = {
    {'1', "110", "110"}, {'2', "101", "110"}, {'3', "011", "110"}, {'4', "110", "101"},
    {'5', "101", "101"}, {'6', "011", "101"}, {'7', "110", "011"}, {'8', "101", "011"},
    {'9', "011", "011"}, {'0', "100", "100"}, {'-', "010", "010"}, {'a', "010", "100"},
    {'b', "001", "100"}, {'c', "100", "010"}, {'d', "001", "010"}, {'e', "100", "001"},
    {'f', "010", "001"}, {'g', "001", "001"}, {'h', "111", "111"},
};

// Row of each code character in kBarTable, -1 for characters without bars.
struct BarIndex {
  signed char row[128];
};

constexpr BarIndex makeBarIndex() {
  BarIndex index{};
  for (signed char &r : index.row) r = -1;
  for (int i = 0; i < static_cast<int>(sizeof kBarTable / sizeof kBarTable[0]); ++i)
    index.row[static_cast<unsigned char>(kBarTable[i].character)] = static_cast<signed char>(i);
  return index;
}

constexpr BarIndex kBarIndex = makeBarIndex();

const BarRow *barsOf(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128 || kBarIndex.row[u] < 0) return nullptr;
  return &kBarTable[kBarIndex.row[u]];
}

constexpr int kWidth = 282;
constexpr int kHeight = 28;
constexpr int kStride = 36;
constexpr int kPositions = 72;

// Bar position p covers pixels 4p and 4p + 1: position 2k sets 0xC0 of byte k,
// position 2k + 1 sets 0x0C.
void drawBand(unsigned char *row, const char *band) {
  for (int k = 0; k < kStride; ++k) {
    row[k] = static_cast<unsigned char>((band[2 * k] == '1' ? 0xC0 : 0) |
                                        (band[2 * k + 1] == '1' ? 0x0C : 0));
  }
}

}  // namespace

int customerBarcodeImage(const char *address, MonoBitmap **image) {
  *image = nullptr;
  char code[22];
  switch (customerCodeBuild(address, code)) {
    case CustomerCodeOutcome::tooLong: return -1;
    case CustomerCodeOutcome::unacceptedCharacter: return -2;
    case CustomerCodeOutcome::accepted: break;
  }

  // Band strings: two blank positions, the start code, three bars per character,
  // the stop code and three blank positions; the buffers leave room to spare.
  char upper[76] = "0010";
  char middle[76] = "0011";
  char lower[76] = "0011";
  int at = 4;
  for (int k = 0; k < 21; ++k) {
    const BarRow *bars = barsOf(code[k]);
    if (!bars) return -3;
    std::memcpy(upper + at, bars->upper, 3);
    std::memcpy(middle + at, "111", 3);
    std::memcpy(lower + at, bars->lower, 3);
    at += 3;
  }
  std::memcpy(upper + at, "01000", 6);
  std::memcpy(middle + at, "11000", 6);
  std::memcpy(lower + at, "11000", 6);
  static_assert(4 + 21 * 3 + 5 == kPositions, "band strings hold 72 positions");

  MonoBitmap *picture = monoBitmapCreate(kWidth, kHeight, kStride);
  if (!picture) return -1;
  // Stored rows count from the bottom: lower band 8-11, middle 12-15, upper 16-19.
  const char *bands[3] = {lower, middle, upper};
  for (int b = 0; b < 3; ++b) {
    const int first = 8 + 4 * b;
    unsigned char *row = monoBitmapRow(picture, first);
    drawBand(row, bands[b]);
    for (int copy = 1; copy < 4; ++copy) std::memcpy(monoBitmapRow(picture, first + copy), row, kStride);
  }
  *image = picture;
  return 0;
}

}  // namespace quorvel

extern "C" QUORVEL_API char *QUORVEL_CALL yubar00(const char *address, char *code) {
  if (!code) return code;
  char built[22];
  if (quorvel::customerCodeBuild(address, built) != quorvel::CustomerCodeOutcome::accepted) {
    code[0] = '\0';
    return code;
  }
  // The caller's buffer must already hold a string longer than 21 characters; looking
  // no further than the 22nd character is enough to know.
  int held = 0;
  while (held < 22 && code[held] != '\0') ++held;
  if (held < 22) {
    code[0] = '\0';
    return code;
  }
  std::memcpy(code, built, sizeof built);
  return code;
}

extern "C" QUORVEL_API int QUORVEL_CALL yubar01(const char *address, const char *fileName) {
  quorvel::MonoBitmap *image = nullptr;
  const int built = quorvel::customerBarcodeImage(address, &image);
  if (built != 0) return built;
  if (!fileName) {
    quorvel::monoBitmapRelease(image);
    return -1;
  }
  return quorvel::monoBitmapSave(image, fileName);
}

extern "C" QUORVEL_API int QUORVEL_CALL yubar02(const char *address, unsigned char *buffer,
                                                int bufferSize) {
  quorvel::MonoBitmap *image = nullptr;
  const int built = quorvel::customerBarcodeImage(address, &image);
  if (built != 0) return built;
  return quorvel::monoBitmapDeliver(image, buffer, bufferSize);
}
