// SPDX-License-Identifier: MIT
// The call trace: one line per layer operation, "Name arg arg ...".
//
// The trace is off unless a caller turns it on (SetCallTraceEnabled).  While it is off a
// TraceLine is a flag test: nothing is formatted, allocated or locked, and arguments that
// are costly to describe are passed as callables that are never called.
#pragma once

#include <atomic>
#include <string>
#include <type_traits>

#include "quorvel_platform.h"

namespace qpl {

extern std::atomic<bool> traceEnabled;

class TraceLine {
 public:
  explicit TraceLine(const char *name) : on_(traceEnabled.load(std::memory_order_relaxed)) {
    if (on_) line_ = name;
  }
  ~TraceLine() {
    if (on_) commit();
  }
  TraceLine(const TraceLine &) = delete;
  TraceLine &operator=(const TraceLine &) = delete;

  TraceLine &num(long long value) {
    if (on_) appendNum(value);
    return *this;
  }
  // "text", C escapes, null as null
  TraceLine &str(const char *text) {
    if (on_) appendStr(text);
    return *this;
  }
  // count bytes as a quoted string
  TraceLine &bytes(const char *text, int count) {
    if (on_) appendBytes(text, count);
    return *this;
  }
  // UTF-16 as quoted UTF-8
  TraceLine &wide(const WCHAR *text, int count) {
    if (on_) appendWide(text, count);
    return *this;
  }
  // kind#number, kind#stockN
  TraceLine &object(HGDIOBJ object) {
    if (on_) appendObject(object);
    return *this;
  }
  // any token as it stands
  TraceLine &word(const char *raw) {
    if (on_) appendWord(raw);
    return *this;
  }
  // a token built only when the trace records: describe() returns a std::string
  template <typename Describe, typename = std::enable_if_t<std::is_invocable_v<Describe &>>>
  TraceLine &word(Describe &&describe) {
    if (on_) appendWord(std::string(describe()).c_str());
    return *this;
  }

 private:
  void commit();
  void appendNum(long long value);
  void appendStr(const char *text);
  void appendBytes(const char *text, int count);
  void appendWide(const WCHAR *text, int count);
  void appendObject(HGDIOBJ object);
  void appendWord(const char *raw);

  bool on_;
  std::string line_;
};

// Implemented by the object table: "pen#3", "brush#stock5", "null" or "invalid#N".
std::string describeObject(HGDIOBJ object);

}  // namespace qpl
