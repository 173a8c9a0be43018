#include "trace.h"

#include <cstdio>
#include <mutex>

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
  std::string utf8;
  for (int i = 0; i < count; ++i) {
    unsigned long cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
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
