// SPDX-License-Identifier: MIT
#include "render_script.h"


#include <cstdint>
#include <cstdio>
#include <cstring>

#include "code_page_text.h"
#include "utf8.h"

namespace render {
namespace {

// Checks a render script line by line and turns it into a list of calls to be run later.
// parseScript splits the text and hands each line with content to parseLine, which uses a
// LineReader to cut it into a name and tokens, looks the name up in the function table, and
// compares count and kinds with the entry. ANSI strings pass through one CodePageConverter shared
// by the whole script. Errors are gathered across lines, and a single one empties the call list.
constexpr ArgKind I = ArgKind::Integer;
constexpr ArgKind S = ArgKind::String;

const std::vector<const char *> kTextNames = {
    "top",      "left",     "text",      "red",  "green",     "blue",
    "faceName", "fontHeight", "fontWidth", "charExtra", "bold", "italic",
    "underline", "strikeOut", "escapement", "orientation"};
// Matches kTextNames position by position; parseLine indexes names with positions of kinds, so
// both lists must keep the same length.
const std::vector<ArgKind> kTextKinds = {I, I, S, I, I, I, S, I, I, I, I, I, I, I, I, I};

}  // namespace

const std::vector<FunctionInfo> &scriptFunctions() {
  // Built at the first call and kept to the program's end, so the pointers to its entries that
  // calls carry stay valid. The text lists copied into it must be initialized by then. In each
  // entry, kinds and names run in parallel.
  static const std::vector<FunctionInfo> functions = {
      {"barcode01", {S, I, I, I, S},
       {"digits", "moduleWidth", "barHeight", "guardExtension", "fileName"}, false},
      {"overlaybmp", {I, I, I, I, S}, {"top", "left", "bottom", "right", "fileName"}, true},
      {"overlaycircle", {I, I, I, I, I, I, I, I},
       {"top", "left", "bottom", "right", "red", "green", "blue", "penWidth"}, true},
      {"overlayline", {I, I, I, I, I, I, I, I},
       {"startY", "startX", "endY", "endX", "red", "green", "blue", "penWidth"}, true},
      {"overlaypie", {I, I, I, I, I, I, I, I, I, I, I, I, I},
       {"top", "left", "bottom", "right", "fillRed", "fillGreen", "fillBlue", "startAngle",
        "endAngle", "penRed", "penGreen", "penBlue", "penWidth"},
       true},
      {"overlayrect", {I, I, I, I, I, I, I, I, I, I, I},
       {"top", "left", "bottom", "right", "fillRed", "fillGreen", "fillBlue", "penRed",
        "penGreen", "penBlue", "penWidth"},
       true},
      {"overlayrrect", {I, I, I, I, I, I, I, I, I, I},
       {"top", "left", "bottom", "right", "cornerHeight", "cornerWidth", "red", "green", "blue",
        "penWidth"},
       true},
      {"overlaytext", kTextKinds, kTextNames, true},
      {"overlaytextu", kTextKinds, kTextNames, true},
      {"yubar00", {S}, {"address"}, false},
      {"yubar01", {S, S}, {"address", "fileName"}, false},
      {"yubardata01u", {S, S}, {"postalCode", "addressPartB"}, false},
      {"yubardata02u", {S, S, S}, {"postalCode", "fullAddress", "townName"}, false},
  };
  return functions;
}

const FunctionInfo *findScriptFunction(const std::string &name) {
  for (const FunctionInfo &function : scriptFunctions())
    if (name == function.name) return &function;
  return nullptr;
}

namespace {

// A carriage return counts as space, so lines ending in "\r\n" parse like others. The newline is
// left out because parseScript has already split at it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One token of a line: a number or a string, or the reason it is neither.
struct Token {
  ArgKind kind = ArgKind::Integer;
  int number = 0;
  std::string text;
  std::string spelling;  // the number as written, for messages
  bool madeData = false;
};

const char kMadeData[] = "$data";

class LineReader {
 public:
  explicit LineReader(const std::string &line) : s_(line) {}

  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }
  // End of the line's content: its end or a comment.
  bool atEnd() {
    // Skipping first means that a false answer leaves pos_ on the first character of a token,
    // which readToken relies on when it reads s_[pos_] unchecked.
    skipSpace();
    return pos_ >= s_.size() || s_[pos_] == '#';
  }
  bool atBoundary() const {
    return pos_ >= s_.size() || isSpace(s_[pos_]) || s_[pos_] == '#';
  }

  // Takes everything up to a space or '#', not just name characters, so that a word such as
  // "overlayline(1" is reported whole.
  std::string readName() {
    size_t start = pos_;
    while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '#') ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // Reads the next argument; false with a message when it is malformed.
  bool readToken(Token &token, std::string &error) {
    if (s_[pos_] == '"') return readString(token, error);
    size_t start = pos_;
    while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '#' && s_[pos_] != '"') ++pos_;
    token.spelling = s_.substr(start, pos_ - start);
    token.kind = ArgKind::Integer;
    if (pos_ < s_.size() && s_[pos_] == '"') {
      error = "'" + token.spelling + "' runs into a string; separate arguments with spaces";
      return false;
    }
    if (token.spelling == kMadeData) {
      token.kind = ArgKind::String;
      token.madeData = true;
      return true;
    }
    return parseNumber(token.spelling, token.number, error);
  }

 private:
  static bool parseNumber(const std::string &word, int &value, std::string &error) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && word[i] == '-') {
      negative = true;
      ++i;
    }
    bool hex = false;
    if (i + 1 < word.size() && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
      hex = true;
      i += 2;
    }
    // Catches words with no digits left: "-", "0x" and "-0x".
    if (i >= word.size()) {
      error = "'" + word + "' is neither a number nor a quoted string";
      return false;
    }
    // Accumulate with a ceiling well above the 32-bit range so that long numbers stop early.
    const uint64_t ceiling = 0x1FFFFFFFFull;
    uint64_t magnitude = 0;
    for (; i < word.size(); ++i) {
      int digit = hex ? hexValue(word[i]) : (word[i] >= '0' && word[i] <= '9' ? word[i] - '0' : -1);
      if (digit < 0) {
        error = "'" + word + "' is neither a number nor a quoted string";
        return false;
      }
      magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
      // Once clamped, the value can reach at most 16 times the ceiling plus 15 in the next round,
      // far within 64 bits, and it still fails each range check below. The loop goes on, so a bad
      // character late in a long number is still found.
      if (magnitude > ceiling) magnitude = ceiling;
    }
    // Decimal numbers must fit a signed 32-bit integer; a hexadecimal one may also be any
    // 32-bit pattern (0xFFFFFFFF is -1).
    bool fits;
    int64_t result;
    if (negative) {
      // One more than the positive limit: -2147483648 fits while 2147483648 does not. The limit
      // holds for negative hexadecimal too, so "-0x10" is -16 and "-0xFFFFFFFF" is refused.
      fits = magnitude <= 0x80000000ull;
      result = -static_cast<int64_t>(magnitude);
    } else if (hex) {
      fits = magnitude <= 0xFFFFFFFFull;
      // Reads the 32 bits as two's complement: 0x80000000 becomes -2147483648.
      result = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(magnitude)));
    } else {
      fits = magnitude <= 0x7FFFFFFFull;
      result = static_cast<int64_t>(magnitude);
    }
    if (!fits) {
      error = "the number " + word + " is outside the 32-bit range";
      return false;
    }
    value = static_cast<int>(result);
    return true;
  }

  // Reads exactly count digits and moves pos_ past them only when all are good; on failure value
  // may hold a partial result.
  bool readHex(size_t count, uint32_t &value) {
    if (pos_ + count > s_.size()) return false;
    value = 0;
    for (size_t k = 0; k < count; ++k) {
      int digit = hexValue(s_[pos_ + k]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    pos_ += count;
    return true;
  }

  // Decodes escapes while copying to token.text up to the closing quote. pos_ is on the opening
  // quote at entry and just past the closing one on success.
  bool readString(Token &token, std::string &error) {
    token.kind = ArgKind::String;
    token.text.clear();
    size_t open = pos_++;
    while (true) {
      if (pos_ >= s_.size()) {
        error = "unterminated string (the string that starts at column " +
                std::to_string(open + 1) + " has no closing quote)";
        return false;
      }
      char c = s_[pos_++];
      if (c == '"') break;
      if (c != '\\') {
        token.text += c;
        continue;
      }
      if (pos_ >= s_.size()) continue;  // reported as unterminated on the next round
      char e = s_[pos_++];
      uint32_t value = 0;
      switch (e) {
        case '"': token.text += '"'; break;
        case '\\': token.text += '\\'; break;
        case 'n': token.text += '\n'; break;
        case 't': token.text += '\t'; break;
        case 'x':
          if (!readHex(2, value)) {
            error = "\\x needs two hexadecimal digits";
            return false;
          }
          // Adds a raw byte, so several can spell one UTF-8 character: \xE6\x9D\xB1 is U+6771. In
          // an ANSI argument the bytes must form valid UTF-8, because the conversion comes later.
          token.text += static_cast<char>(value);
          break;
        case 'u':
          if (!readHex(4, value)) {
            error = "\\u needs four hexadecimal digits";
            return false;
          }
          if (value >= 0xD800 && value <= 0xDBFF) {
            uint32_t low = 0;
            if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
              size_t save = pos_;
              pos_ += 2;
              if (readHex(4, low) && low >= 0xDC00 && low <= 0xDFFF) {
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
              } else {
                pos_ = save;
                low = 0;
              }
            }
            // A joined pair is at least 0x10000, so a smaller value means that no valid second
            // half followed.
            if (value < 0x10000) {
              error = "\\u" + hex4(value) + " is the first half of a surrogate pair without its second half";
              return false;
            }
          } else if (value >= 0xDC00 && value <= 0xDFFF) {
            error = "\\u" + hex4(value) + " is the second half of a surrogate pair without its first half";
            return false;
          }
          utf8::append(token.text, value);
          break;
        default:
          error = std::string("unknown escape \\") + e + " (known: \\\" \\\\ \\n \\t \\xNN \\uXXXX)";
          return false;
      }
    }
    // Refuses text glued to the string, such as "a"12 or "a""b", so that arguments stay separated.
    if (!atBoundary()) {
      error = "a closing quote must be followed by a space, a comment or the end of the line";
      return false;
    }
    return true;
  }

  static std::string hex4(uint32_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value);
    return buffer;
  }

  // Held by reference, so the line must outlive its reader.
  const std::string &s_;
  size_t pos_ = 0;
};

// Checks one line that holds a call; false with the message when it cannot run.
bool parseLine(const std::string &line, const ParseOptions &options, CodePageConverter &converter,
               bool dataBefore, Call &call, std::string &error) {
  LineReader reader(line);
  reader.skipSpace();
  std::string name = reader.readName();
  for (char c : name) {
    if (!isNameChar(c)) {
      error = "'" + name + "' is not a function name";
      return false;
    }
  }
  // Tested before the table lookup, since the table lacks both names and the answer would
  // otherwise be "unknown function".
  if (name == "createdc01" || name == "startdoc01") {
    error = name + " cannot be called from a script: the render command makes the device context "
                   "and starts the print job itself";
    return false;
  }
  const FunctionInfo *function = findScriptFunction(name);
  if (!function) {
    error = "unknown function '" + name + "'";
    return false;
  }

  std::vector<Token> tokens;
  while (!reader.atEnd()) {
    Token token;
    if (!reader.readToken(token, error)) {
      // tokens holds the arguments read so far, so the bad one has number size() + 1. The reader's
      // own message is kept behind that place.
      error = name + " argument " + std::to_string(tokens.size() + 1) + ": " + error;
      return false;
    }
    tokens.push_back(token);
  }

  const size_t expected = function->kinds.size();
  if (tokens.size() != expected) {
    std::string list;
    for (const char *parameter : function->names) list += std::string(list.empty() ? "" : " ") + parameter;
    error = name + " takes " + std::to_string(expected) + " argument" + (expected == 1 ? "" : "s") +
            " after the device context (" + list + "), found " + std::to_string(tokens.size());
    return false;
  }

  call.function = function;
  call.arguments.clear();
  for (size_t i = 0; i < expected; ++i) {
    const Token &token = tokens[i];
    std::string where = name + " argument " + std::to_string(i + 1) + " (" + function->names[i] + ")";
    // $data carries the kind String, so it passes where a string is expected and fails in an
    // integer's place.
    if (token.kind != function->kinds[i]) {
      error = where + (function->kinds[i] == ArgKind::Integer
                           ? " must be an integer, found a string"
                           : " must be a quoted string, found the number " + token.spelling);
      return false;
    }
    Argument argument;
    argument.kind = token.kind;
    argument.number = token.number;
    argument.text = token.text;
    argument.madeData = token.madeData;
    // The text stays empty here, and conversion and the zero check are passed over, as the data
    // exists only at run time.
    if (token.madeData) {
      if (!dataBefore) {
        error = where + ": $data stands for the data of a yubardata01u or yubardata02u call, and "
                        "none comes before this line";
        return false;
      }
    } else if (token.kind == ArgKind::String) {
      if (isAnsiArgument(*function, i)) {
        std::string reason;
        if (!converter.convert(token.text, argument.text, reason)) {
          error = where + " does not convert to code page " + std::to_string(options.codePage) +
                  ": " + reason;
          return false;
        }
      }
      // Comes after the conversion, so it looks at the bytes that will be passed. A "\x00" escape
      // ends up here.
      if (argument.text.find('\0') != std::string::npos) {
        error = where + " holds a zero character, which would end the string early";
        return false;
      }
    }
    call.arguments.push_back(argument);
  }
  return true;
}

}  // namespace

// Decides by the names in the function table: overlaytext has its text and faceName converted,
// overlaytextu only its faceName. Renaming those parameters in the table would therefore switch
// the conversion off. An index past the end gives false.
bool isAnsiArgument(const FunctionInfo &function, size_t index) {
  // The text overlays' face name and overlaytext's text are ANSI strings.
  if (index >= function.names.size() || function.kinds[index] != ArgKind::String) return false;
  return std::strcmp(function.names[index], "faceName") == 0 ||
         (std::strcmp(function.name, "overlaytext") == 0 &&
          std::strcmp(function.names[index], "text") == 0);
}

ParseResult parseScript(const std::string &text, const ParseOptions &options) {
  ParseResult result;
  CodePageConverter converter(options.codePage);
  if (!converter.available()) {
    result.errors.push_back({0, "code page " + std::to_string(options.codePage) +
                                    " is not available for conversion"});
    return result;
  }
  size_t start = 0;
  // A UTF-8 byte order mark at the start is not part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  int lineNumber = 0;
  bool dataBefore = false;  // a yubardata call on an earlier line
  // The <= lets the empty piece after a final newline, and an empty text, pass as one blank line;
  // blank lines count in lineNumber but make no call.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    ++lineNumber;
    start = end + 1;

    LineReader probe(line);
    if (!probe.atEnd()) {
      Call call;
      call.line = lineNumber;
      std::string error;
      if (parseLine(line, options, converter, dataBefore, call, error)) {
        const std::string name = call.function->name;
        // Set after the line is parsed, so $data cannot refer to the call on its own line, and a
        // refused yubardata line does not count.
        dataBefore = dataBefore || name == "yubardata01u" || name == "yubardata02u";
        result.calls.push_back(std::move(call));
      } else {
        result.errors.push_back({lineNumber, error});
      }
    }
    if (end == text.size()) break;
  }
  // With the list emptied, a caller that overlooks the errors finds nothing to run.
  if (!result.errors.empty()) result.calls.clear();
  return result;
}

}  // namespace render
