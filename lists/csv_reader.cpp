// SPDX-License-Identifier: MIT
#include "csv_reader.h"

#include <cerrno>
#include <cstring>

namespace quorvel {
namespace lists {
namespace {

// Cuts the input into physical lines, feeds them to libcsv one at a time and queues the finished
// rows as UTF-8. next calls fill until a row is queued; fill reads a block, joins it to the
// unfinished line kept in carry_ and passes complete lines to parseLine. During that call libcsv
// calls back into onField, which converts a field and adds it to row_, and onRowEnd, which moves
// row_ to ready_. The first fault put in error_ stops the reading, but rows queued before it are
// still handed out. openFile or openText has to come before the first next.
constexpr size_t kBlockSize = 1 << 16;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

int noSpaces(unsigned char) { return 0; }  // fields keep their spaces and tabs

bool isAscii(const std::string &s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Converts all of `in` with `converter`; false when the input is not valid in its encoding.
bool convertAll(iconv_t converter, const std::string &in, std::string &out) {
  // The converter is reused from field to field, so it is put back into its initial state before
  // each one.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  char *from = const_cast<char *>(in.data());
  size_t fromLeft = in.size();
  char buffer[1024];
  while (fromLeft > 0) {
    char *to = buffer;
    size_t toLeft = sizeof buffer;
    const size_t r = iconv(converter, &from, &fromLeft, &to, &toLeft);
    out.append(buffer, static_cast<size_t>(to - buffer));
    // E2BIG only means that the 1024-byte buffer is full: its bytes are already appended and from
    // has moved on, so the loop continues. Other errors, including a character cut off at the end,
    // fail the field.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

// Strict UTF-8: overlong forms, surrogates, values above U+10FFFF and cut sequences fail.
bool isUtf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int length;
    // Only the second byte's range depends on the lead byte; later ones take 80 to BF. ED A0 80,
    // for example, would be the surrogate U+D800 and fails because A0 is above 9F.
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    for (int k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

CsvReader::CsvReader(const CsvOptions &options) : options_(options), encoding_(options.encoding) {
  // CSV_STRICT makes a misplaced quote an error, and CSV_STRICT_FINI makes csv_fini fail when a
  // quoted field is still open, which finishInput relies on.
  if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) == 0) {
    parserReady_ = true;
    csv_set_delim(&parser_, static_cast<unsigned char>(options_.delimiter));
    // Without quoting the quote character is the zero byte, which never reaches the parser.
    csv_set_quote(&parser_, options_.quotes ? CSV_QUOTE : 0);
    csv_set_space_func(&parser_, noSpaces);
  } else {
    error_ = "out of memory";
  }
}

CsvReader::~CsvReader() {
  if (parserReady_) csv_free(&parser_);
  if (fromCp932_ != kNoConverter) iconv_close(fromCp932_);
  if (file_ && ownsFile_) std::fclose(file_);
}

bool CsvReader::openFile(const std::string &path) {
  if (path == "-") {
    file_ = stdin;
    ownsFile_ = false;
    return true;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error_ = "cannot open '" + path + "': " + std::strerror(errno);
    inputDone_ = true;
    return false;
  }
  ownsFile_ = true;
  return true;
}

void CsvReader::openText(const std::string &text) {
  text_ = text;
  textInput_ = true;
}

void CsvReader::fail(long line, const std::string &message) {
  // The first fault is kept, since later ones may only follow from it.
  if (!error_.empty()) return;
  error_ = "line " + std::to_string(line) + ": " + message;
  inputDone_ = true;
}

bool CsvReader::toUtf8(std::string &field) {
  // Plain ASCII reads the same either way, so it passes unchanged and leaves automatic detection
  // undecided.
  if (isAscii(field)) return true;
  if (encoding_ == ListEncoding::automatic) {
    if (isUtf8(field)) {
      encoding_ = ListEncoding::utf8;
      return true;
    }
    // The choice holds for all later fields. guessed_ stays set if this conversion fails, so that
    // onField can report that neither encoding fits.
    encoding_ = ListEncoding::cp932;
    guessed_ = true;
  }
  if (encoding_ == ListEncoding::utf8) return isUtf8(field);
  if (fromCp932_ == kNoConverter) {
    fromCp932_ = iconv_open("UTF-8", "CP932");
    if (fromCp932_ == kNoConverter) fromCp932_ = iconv_open("UTF-8", "SHIFT_JIS");
    if (fromCp932_ == kNoConverter) return false;
  }
  std::string converted;
  if (!convertAll(fromCp932_, field, converted)) return false;
  field.swap(converted);
  guessed_ = false;
  return true;
}

void CsvReader::onField(void *bytes, size_t length, void *self) {
  CsvReader &r = *static_cast<CsvReader *>(self);
  // libcsv goes on calling back for the rest of the line after a fault, so both callbacks ignore
  // what comes then.
  if (!r.error_.empty()) return;
  std::string field(bytes ? static_cast<const char *>(bytes) : "", bytes ? length : 0);
  if (!r.toUtf8(field)) {
    // When this field was to decide the encoding, it is neither.
    const char *what = r.guessed_ && r.encoding_ == ListEncoding::cp932
                           ? "neither UTF-8 nor code page 932 text"
                       : r.encoding_ == ListEncoding::cp932 ? "not valid code page 932 text"
                                                            : "not valid UTF-8 text";
    r.fail(r.line_, "field " + std::to_string(r.row_.fields.size() + 1) + " is " + what);
    return;
  }
  r.row_.fields.push_back(std::move(field));
}

void CsvReader::onRowEnd(int, void *self) {
  CsvReader &r = *static_cast<CsvReader *>(self);
  if (!r.error_.empty()) return;
  r.row_.firstLine = r.rowStart_;
  r.row_.lastLine = r.line_;
  r.ready_.push_back(std::move(r.row_));
  r.row_ = CsvRow();
}

void CsvReader::parseLine(const char *bytes, size_t length) {
  ++line_;
  if (std::memchr(bytes, '\0', length)) {
    fail(line_, "a zero byte in the text");
    return;
  }
  // A row that is not under way starts on this line (blank lines start none).
  if (parser_.pstate == 0) rowStart_ = line_;
  // csv_parse returns fewer bytes than it was given when it meets a syntax error. A fault already
  // set by a callback keeps its own message.
  if (csv_parse(&parser_, bytes, length, onField, onRowEnd, this) != length && error_.empty())
    fail(line_, options_.quotes ? "a quote inside a field that is not quoted, or text after a "
                                  "closing quote"
                                : std::string(csv_strerror(csv_error(&parser_))));
}

void CsvReader::finishInput() {
  inputDone_ = true;
  if (!error_.empty()) return;
  // csv_fini also delivers a last row that has no line end, so it can still call onField and
  // onRowEnd and add to ready_.
  if (csv_fini(&parser_, onField, onRowEnd, this) != 0 && error_.empty()) {
    const long opened = rowStart_;
    error_ = "line " + std::to_string(line_) + ": the quoted field of the row that starts on line " +
             std::to_string(opened) + " is not closed at the end of the input";
  }
}

bool CsvReader::fill() {
  if (inputDone_ || !parserReady_) return false;
  std::string data;
  data.swap(carry_);
  bool end;
  if (textInput_) {
    data += text_;
    text_.clear();
    end = true;
  } else if (file_) {
    const size_t at = data.size();
    data.resize(at + kBlockSize);
    const size_t got = std::fread(&data[at], 1, kBlockSize, file_);
    data.resize(at + got);
    // A failed read that still brought bytes is parsed first; the error is reported once a read
    // brings none. That line has not been counted yet, hence line_ + 1.
    if (got == 0 && std::ferror(file_)) {
      fail(line_ + 1, std::string("cannot read the file: ") + std::strerror(errno));
      return false;
    }
    end = got == 0;
  } else {
    end = true;
  }
  size_t start = 0;
  if (atStart_ && data.size() < 3 && !end) {  // too short yet to tell a byte order mark
    carry_.swap(data);
    return true;
  }
  if (atStart_) {
    atStart_ = false;
    if (options_.encoding != ListEncoding::cp932 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      start = 3;
      encoding_ = ListEncoding::utf8;
    }
  }
  // Whole physical lines go to the parser one at a time, so that the line number is known.
  size_t i = start;
  while (i < data.size() && error_.empty()) {
    const char c = data[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    // Breaking here leaves start at the beginning of the line, so the whole line goes to carry_.
    // Treating the '\r' as a full line end would count a CRLF split between two blocks as two
    // lines.
    if (c == '\r' && i + 1 == data.size() && !end) break;  // its '\n' may follow
    size_t lineEnd = i + 1;
    if (c == '\r' && lineEnd < data.size() && data[lineEnd] == '\n') ++lineEnd;
    parseLine(data.data() + start, lineEnd - start);
    start = i = lineEnd;
  }
  if (!error_.empty()) return false;
  if (!end) {
    carry_.assign(data, start, std::string::npos);
    return true;
  }
  if (start < data.size()) parseLine(data.data() + start, data.size() - start);
  finishInput();
  return true;
}

bool CsvReader::next(CsvRow &row) {
  // fill can return true without a finished row, for example inside a long quoted field, so it is
  // called again until a row, a fault or the end appears.
  while (ready_.empty() && error_.empty() && fill()) {
  }
  if (ready_.empty()) return false;
  row = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace lists
}  // namespace quorvel
