// SPDX-License-Identifier: MIT
// UTF-8 text in a Windows code page, as the ANSI strings of the library's calls take it.
#pragma once

#include <iconv.h>

#include <string>

namespace render {

// "CP932" and the like: the iconv name of a Windows code page, or empty when iconv lacks it.
std::string iconvNameOfCodePage(int codePage);

// One conversion into a code page, opened with the first text and kept for all that follow.
class CodePageConverter {
 public:
  explicit CodePageConverter(int codePage) : codePage_(codePage) {}
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter &) = delete;
  CodePageConverter &operator=(const CodePageConverter &) = delete;

  // Whether iconv converts into the code page.
  bool available();
  // False with the reason when the text is not valid UTF-8 or a character has no place in
  // the code page.
  bool convert(const std::string &utf8, std::string &out, std::string &reason);

 private:
  int codePage_;
  bool tried_ = false;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace render
