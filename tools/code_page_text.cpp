// SPDX-License-Identifier: MIT
#include "code_page_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace render {

// Turns UTF-8 text into the bytes of a numbered code page through iconv. The number becomes an
// iconv name first, and a name that iconv cannot open comes back empty. The converter opens its
// descriptor at the first need, keeps it for later texts and closes it on destruction. A
// conversion loops through a small buffer and, when it stops early, works out the byte or
// character that stopped it, so that the caller gets a readable reason.
std::string iconvNameOfCodePage(int codePage) {
  std::string name;
  if (codePage == 65001)
    name = "UTF-8";
  else if (codePage == 20127)
    name = "ASCII";
  else if (codePage >= 28591 && codePage <= 28599)
    name = "ISO-8859-" + std::to_string(codePage - 28590);
  else if (codePage > 0)
    name = "CP" + std::to_string(codePage);
  else
    return "";
  iconv_t probe = iconv_open(name.c_str(), "UTF-8");
  if (probe == reinterpret_cast<iconv_t>(-1)) return "";
  iconv_close(probe);
  return name;
}

CodePageConverter::~CodePageConverter() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

// Tries to open the descriptor once; tried_ is set first, so a failure is remembered and later
// calls just answer from cd_.
bool CodePageConverter::available() {
  if (!tried_) {
    tried_ = true;
    const std::string name = iconvNameOfCodePage(codePage_);
    if (!name.empty()) cd_ = iconv_open(name.c_str(), "UTF-8");
  }
  return cd_ != reinterpret_cast<iconv_t>(-1);
}

bool CodePageConverter::convert(const std::string &utf8, std::string &out, std::string &reason) {
  if (!available()) {
    reason = "code page " + std::to_string(codePage_) + " is not available";
    return false;
  }
  // Puts the kept descriptor back in its initial state, since a text that failed earlier left
  // without the flush at the end.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  std::string input = utf8;
  char *in = input.empty() ? nullptr : &input[0];
  size_t inLeft = input.size();
  char buffer[256];
  bool ok = true;
  while (inLeft > 0) {
    char *o = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd_, &in, &inLeft, &o, &outLeft);
    // Appended before r is looked at, because a call that fails has still written the characters
    // before the stop.
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    size_t at = static_cast<size_t>(in - &input[0]);
    if (errno == EILSEQ) {
      // Either malformed UTF-8 or a character that the code page lacks.
      unsigned char lead = static_cast<unsigned char>(input[at]);
      // The lead byte gives the length of the sequence: 0x41 gives 1, 0xE3 gives 3, and a
      // continuation byte such as 0x80 gives 0, which counts as malformed.
      size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      iconv_t check = iconv_open("UTF-32LE", "UTF-8");
      uint32_t cp = 0;
      bool valid = false;
      if (length > 0 && at + length <= input.size() && check != reinterpret_cast<iconv_t>(-1)) {
        char *ci = &input[at];
        size_t ciLeft = length;
        char *co = reinterpret_cast<char *>(&cp);
        size_t coLeft = sizeof cp;
        valid = iconv(check, &ci, &ciLeft, &co, &coLeft) != static_cast<size_t>(-1) && ciLeft == 0;
      }
      if (check != reinterpret_cast<iconv_t>(-1)) iconv_close(check);
      char detail[96];
      if (valid)
        std::snprintf(detail, sizeof detail, "U+%04X (byte %zu of the string) has no place in code page %d",
                      static_cast<unsigned>(cp), at + 1, codePage_);
      else
        std::snprintf(detail, sizeof detail, "byte %zu of the string is not valid UTF-8", at + 1);
      reason = detail;
    } else {
      std::snprintf(buffer, sizeof buffer, "byte %zu of the string ends in the middle of a UTF-8 character",
                    at + 1);
      reason = buffer;
    }
    ok = false;
    break;
  }
  if (ok) {
    // Flush any shift state of the target encoding.
    char *o = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &o, &outLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
  }
  return ok;
}

}  // namespace render
