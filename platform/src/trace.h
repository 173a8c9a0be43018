// SPDX-License-Identifier: MIT
// The call trace: one line per layer operation, "Name arg arg ...".
#pragma once

#include <string>

#include "quorvel_platform.h"

namespace qpl {

class TraceLine {
 public:
  explicit TraceLine(const char *name);
  ~TraceLine();  // appends the line to the trace
  TraceLine(const TraceLine &) = delete;
  TraceLine &operator=(const TraceLine &) = delete;

  TraceLine &num(long long value);
  TraceLine &str(const char *text);                      // "text", C escapes, null as null
  TraceLine &bytes(const char *text, int count);         // count bytes as a quoted string
  TraceLine &wide(const WCHAR *text, int count);         // UTF-16 as quoted UTF-8
  TraceLine &object(HGDIOBJ object);                     // kind#number, kind#stockN
  TraceLine &word(const std::string &raw);               // any token as it stands

 private:
  std::string line_;
};

// Implemented by the object table: "pen#3", "brush#stock5", "null" or "invalid#N".
std::string describeObject(HGDIOBJ object);

}  // namespace qpl
