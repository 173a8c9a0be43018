// SPDX-License-Identifier: MIT
#include "trace.h"

#include <cstdio>
#include <mutex>

#include "text_codepage.h"

namespace qpl {
namespace {

std::mutex traceMutex;
std::string traceText;
std::string traceSnapshot;

// Bytes 0x80 and above are escaped too unless the text is known to be UTF-8.
void appendQuoted(std::string &out, const char *text, size_t count, bool utf8 = false) {
  out += '"';
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

TraceLine::TraceLine(const char *name) : line_(name) {}

TraceLine::~TraceLine() {
  std::lock_guard<std::mutex> lock(traceMutex);
  traceText += line_;
  traceText += '\n';
}

TraceLine &TraceLine::num(long long value) {
  line_ += ' ';
  line_ += std::to_string(value);
  return *this;
}

TraceLine &TraceLine::str(const char *text) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
  } else {
    size_t n = 0;
    while (text[n]) ++n;
    appendQuoted(line_, text, n);
  }
  return *this;
}

TraceLine &TraceLine::bytes(const char *text, int count) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
  } else {
    appendQuoted(line_, text, count > 0 ? static_cast<size_t>(count) : 0);
  }
  return *this;
}

TraceLine &TraceLine::wide(const WCHAR *text, int count) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
    return *this;
  }
  std::string utf8 =
      codePointsToUtf8(utf16ToCodePoints(text, count > 0 ? static_cast<size_t>(count) : 0));
  appendQuoted(line_, utf8.data(), utf8.size(), true);
  return *this;
}

TraceLine &TraceLine::object(HGDIOBJ object) {
  line_ += ' ';
  line_ += describeObject(object);
  return *this;
}

TraceLine &TraceLine::word(const std::string &raw) {
  line_ += ' ';
  line_ += raw;
  return *this;
}

}  // namespace qpl

extern "C" QPL_API const char *GetCallTrace(void) {
  std::lock_guard<std::mutex> lock(qpl::traceMutex);
  qpl::traceSnapshot = qpl::traceText;
  return qpl::traceSnapshot.c_str();
}

extern "C" QPL_API void ClearCallTrace(void) {
  std::lock_guard<std::mutex> lock(qpl::traceMutex);
  qpl::traceText.clear();
}
