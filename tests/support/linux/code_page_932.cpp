// SPDX-License-Identifier: MIT
#include "code_page_932.h"

#include <iconv.h>

#include <cstdint>

namespace testing_support {
namespace {

// Converts all of `in`, or gives false.
bool convert(const char *to, const char *from, const std::string &in, std::string &out) {
  // iconv_open reports failure as -1 cast to the handle type, so a null test would miss it.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = in;
  char *inPointer = &input[0];
  size_t inLeft = input.size();
  // Four output bytes for each input byte cover the widest growth here, a one-byte character
  // turned into UTF-32.
  out.assign(4 * input.size() + 4, '\0');
  char *outPointer = &out[0];
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1) &&
                  inLeft == 0;
  // iconv counts outLeft down as it writes, so this cuts off the unused tail.
  out.resize(out.size() - outLeft);
  iconv_close(cd);
  return ok;
}

}  // namespace

std::string utf8ToCodePage932(const std::string &utf8) {
  std::string out, back;
  // Only exact forms: glibc also gives near ones (U+2212 as the full-width hyphen-minus).
  if (!convert("CP932", "UTF-8", utf8, out) || !convert("UTF-8", "CP932", out, back) || back != utf8)
    return std::string();
  return out;
}

long codePage932Character(const std::string &bytes) {
  std::string out;
  // UTF-32 spends four bytes on each character: empty input gives 0 bytes and "AB" gives 8, and
  // both are answered with -1. Naming the byte order keeps a byte order mark out of the output.
  if (!convert("UTF-32LE", "CP932", bytes, out) || out.size() != 4) return -1;
  const unsigned char *u = reinterpret_cast<const unsigned char *>(out.data());
  return static_cast<long>(u[0] | (u[1] << 8) | (u[2] << 16) | (std::uint32_t(u[3]) << 24));
}

}  // namespace testing_support
