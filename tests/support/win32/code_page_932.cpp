// SPDX-License-Identifier: MIT
#include "code_page_932.h"

#include <windows.h>

namespace testing_support {

// Converts by way of UTF-16, the form the Windows code-page functions work in. For text, each
// conversion runs twice, first without a buffer to learn the size and then to fill a string of
// that size.
std::string utf8ToCodePage932(const std::string &utf8) {
  if (utf8.empty()) return std::string();
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
  if (units <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      &wide[0], units);
  // Only exact forms, no best-fit ones.
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0,
                                        nullptr, &lossy);
  // lossy is set when a character has no form in the code page and the default character would
  // stand in for it.
  if (bytes <= 0 || lossy) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, &out[0], bytes, nullptr,
                      nullptr);
  return out;
}

long codePage932Character(const std::string &bytes) {
  WCHAR wide[4];
  const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), wide, 4);
  // One UTF-16 unit means one character: "AB" gives 2 units, while empty or invalid bytes give 0,
  // and both end as -1.
  if (units != 1) return -1;
  return static_cast<long>(wide[0]);
}

}  // namespace testing_support
