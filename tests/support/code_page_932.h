// SPDX-License-Identifier: MIT
// Code page 932 as the system converts it (iconv on Linux, the Windows code-page functions
// under Wine), to check the library's own reading of it.
#pragma once

#include <string>

namespace testing_support {

// The text in code page 932; empty when a character has no exact form there.
std::string utf8ToCodePage932(const std::string &utf8);

// The Unicode character of one code page 932 character (one or two bytes), or -1 when
// the system does not take the bytes as one character.
long codePage932Character(const std::string &bytes);

}  // namespace testing_support
