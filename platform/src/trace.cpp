// SPDX-License-Identifier: MIT
#include "trace.h"

#include <mutex>

#include "text_codepage.h"

namespace qpl {

std::atomic<bool> traceEnabled{false};

namespace {

// A long-running caller that leaves the trace on keeps at most this much of it: past the
// limit the oldest lines go, half the limit at a time, and the text then starts with a
// line that says how many went.
constexpr size_t kTraceLimit = size_t{16} << 20;

std::mutex traceMutex;
std::string traceText;
std::string traceSnapshot;
unsigned long long droppedLines = 0;

// Holds traceMutex.
void dropOldestLines() {
  if (traceText.size() <= kTraceLimit) return;
  const size_t newline = traceText.find('\n', traceText.size() - kTraceLimit / 2);
  const size_t cut = newline == std::string::npos ? traceText.size() : newline + 1;
  for (size_t i = 0; i < cut; ++i)
    if (traceText[i] == '\n') ++droppedLines;
  traceText.erase(0, cut);
}

// Bytes 0x80 and above are escaped too unless the text is known to be UTF-8.
void appendQuoted(std::string &out, const char *text, size_t count, bool utf8 = false) {
  static const char hexDigits[] = "0123456789ABCDEF";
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
          const char escape[4] = {'\\', 'x', hexDigits[c >> 4], hexDigits[c & 15]};
          out.append(escape, 4);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void TraceLine::commit() {
  line_ += '\n';
  std::lock_guard<std::mutex> lock(traceMutex);
  traceText += line_;
  dropOldestLines();
}

void TraceLine::appendNum(long long value) {
  line_ += ' ';
  line_ += std::to_string(value);
}

void TraceLine::appendStr(const char *text) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
  } else {
    size_t n = 0;
    while (text[n]) ++n;
    appendQuoted(line_, text, n);
  }
}

void TraceLine::appendBytes(const char *text, int count) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
  } else {
    appendQuoted(line_, text, count > 0 ? static_cast<size_t>(count) : 0);
  }
}

void TraceLine::appendWide(const WCHAR *text, int count) {
  line_ += ' ';
  if (!text) {
    line_ += "null";
    return;
  }
  std::string utf8 =
      codePointsToUtf8(utf16ToCodePoints(text, count > 0 ? static_cast<size_t>(count) : 0));
  appendQuoted(line_, utf8.data(), utf8.size(), true);
}

void TraceLine::appendObject(HGDIOBJ object) {
  line_ += ' ';
  line_ += describeObject(object);
}

void TraceLine::appendWord(const char *raw) {
  line_ += ' ';
  line_ += raw;
}

}  // namespace qpl

extern "C" QPL_API BOOL SetCallTraceEnabled(BOOL enabled) {
  return qpl::traceEnabled.exchange(enabled != FALSE) ? TRUE : FALSE;
}

extern "C" QPL_API const char *GetCallTrace(void) {
  std::lock_guard<std::mutex> lock(qpl::traceMutex);
  qpl::traceSnapshot.clear();
  if (qpl::droppedLines > 0)
    qpl::traceSnapshot = "# " + std::to_string(qpl::droppedLines) + " earlier lines dropped\n";
  qpl::traceSnapshot += qpl::traceText;
  return qpl::traceSnapshot.c_str();
}

extern "C" QPL_API void ClearCallTrace(void) {
  std::lock_guard<std::mutex> lock(qpl::traceMutex);
  // Give the memory back too: a trace that was large need not stay large.
  std::string().swap(qpl::traceText);
  std::string().swap(qpl::traceSnapshot);
  qpl::droppedLines = 0;
}
