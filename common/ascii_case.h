// SPDX-License-Identifier: MIT
// Comparing names without regard to the case of ASCII letters, as Windows compares the
// profile's section and key names and printer names.  Other bytes compare as they are, so
// the answer does not depend on the process's locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace ascii {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace ascii
