// SPDX-License-Identifier: MIT
// barcode01 and barcode02: the EAN-13 (JAN) symbol as a monochrome bitmap file and into a
// caller's buffer.
#include <cstring>

#include "barcode/barcode_images.h"
#include "quorvel.h"

namespace quorvel {
namespace {

// Number sets A, B and C, one character per module, '1' a dark module.
constexpr const char *kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};

// Sets of the six left characters by the leading digit: '0' set A, '1' set B.
constexpr const char *kParity[10] = {"000000", "001011", "001101", "001110", "010011",
                                     "011001", "011100", "010101", "010110", "011010"};

constexpr int kModules = 96;

// Anything but a digit is drawn as the digit 0.
int digitOf(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

void setModules(unsigned char *modules, const char *pattern) {
  for (int i = 0; i < 7; ++i) modules[i] = pattern[i] == '1';
}

// The three guards on their own: the modules of a guard row.
constexpr unsigned char kGuardModules[kModules] = {
    1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};

// Sets the M pixels of every dark module in `row`.  Modules start at pixel 24 (byte 3):
// module k is bit 7 - k mod 8 of byte 3 + k / 8 for M = 1, and the bit pair
// 0xC0 >> 2 (k mod 4) of byte 3 + k / 4 for M = 2.
template <int M>
void drawModules(unsigned char *row, const unsigned char *modules) {
  constexpr int perByte = 8 / M;
  constexpr unsigned mask = (1u << M) - 1;
  for (int b = 0; b < kModules / perByte; ++b) {
    unsigned byte = 0;
    for (int i = 0; i < perByte; ++i) byte = (byte << M) | (modules[b * perByte + i] ? mask : 0);
    row[3 + b] = static_cast<unsigned char>(byte);
  }
}

// Stored rows 0 ... guard - 1 show the guards only, the rows above the whole symbol;
// each kind is drawn once and copied.
template <int M>
void drawPicture(MonoBitmap *picture, const unsigned char *modules, int height, int guard) {
  constexpr int stride = 12 * M + 8;
  unsigned char *firstBar = monoBitmapRow(picture, guard);
  drawModules<M>(firstBar, modules);
  if (guard > 0) {
    unsigned char *guardRow = monoBitmapRow(picture, 0);
    drawModules<M>(guardRow, kGuardModules);
    for (int r = 1; r < guard; ++r) std::memcpy(guardRow + r * stride, guardRow, stride);
  }
  for (int r = 1; r < height; ++r) std::memcpy(firstBar + r * stride, firstBar, stride);
}

}  // namespace

int ean13Image(const char *digits, int moduleWidth, int barHeight, int guardExtension,
               MonoBitmap **image) {
  *image = nullptr;
  const int m = moduleWidth <= 1 ? 1 : 2;
  const int height = barHeight <= 1 ? 1 : (barHeight >= 128 ? 128 : barHeight);
  const int guard = guardExtension >= 64 ? 64 : (guardExtension < 0 ? 0 : guardExtension);

  if (!digits) return -2;
  // Twelve data characters, or thirteen or fourteen of which the thirteenth takes the
  // check digit's place; the working copy holds fourteen and the appended check.
  int length = 0;
  while (length <= 14 && digits[length] != '\0') ++length;
  if (length < 12 || length > 14) return -2;
  char work[16] = {};
  std::memcpy(work, digits, static_cast<std::size_t>(length));

  // Weights 1 and 3 over the first twelve character codes, each read as a signed byte.
  int even = 0;
  int odd = 0;
  for (int i = 0; i < 12; ++i) {
    const int v = static_cast<signed char>(work[i]) - 48;
    if (i % 2 == 0)
      even += v;
    else
      odd += v;
  }
  const int total = even + 3 * odd;
  int check = 10 - total % 10;  // % truncates toward zero, like the remainder it stands for
  if (check == 10) check = 0;
  work[length] = static_cast<char>(48 + check);
  work[length + 1] = '\0';

  unsigned char modules[kModules] = {};
  modules[0] = 1;
  modules[2] = 1;
  modules[46] = 1;
  modules[48] = 1;
  modules[92] = 1;
  modules[94] = 1;
  const char *parity = kParity[digitOf(work[0])];
  for (int j = 0; j < 6; ++j) {
    const int d = digitOf(work[1 + j]);
    setModules(modules + 3 + 7 * j, parity[j] == '1' ? kSetB[d] : kSetA[d]);
    setModules(modules + 50 + 7 * j, kSetC[digitOf(work[7 + j])]);
  }

  const int width = 96 * m + 40;
  const int stride = 12 * m + 8;
  MonoBitmap *picture = monoBitmapCreate(width, height + guard, stride);
  if (!picture) return -1;
  if (m == 1)
    drawPicture<1>(picture, modules, height, guard);
  else
    drawPicture<2>(picture, modules, height, guard);
  *image = picture;
  return check;
}

}  // namespace quorvel

extern "C" QUORVEL_API int QUORVEL_CALL barcode01(const char *digits, int moduleWidth,
                                                  int barHeight, int guardExtension,
                                                  const char *fileName) {
  quorvel::MonoBitmap *image = nullptr;
  const int check = quorvel::ean13Image(digits, moduleWidth, barHeight, guardExtension, &image);
  if (!image) return check;
  if (!fileName) {
    quorvel::monoBitmapRelease(image);
    return -1;
  }
  return quorvel::monoBitmapSave(image, fileName) == 0 ? check : -1;
}

extern "C" QUORVEL_API int QUORVEL_CALL barcode02(const char *digits, int moduleWidth,
                                                  int barHeight, int guardExtension,
                                                  unsigned char *buffer, int bufferSize) {
  quorvel::MonoBitmap *image = nullptr;
  const int check = quorvel::ean13Image(digits, moduleWidth, barHeight, guardExtension, &image);
  if (!image) return check;
  const int delivered = quorvel::monoBitmapDeliver(image, buffer, bufferSize);
  if (!buffer) return delivered;  // the size a buffer needs
  return delivered == 0 ? check : -1;
}
