// SPDX-License-Identifier: MIT
// Rows of a CSV or TSV file as UTF-8 fields, each with the lines it came from.
//
// Parsing is libcsv's (RFC 4180: quoted fields, doubled quotes, line breaks inside quotes,
// CRLF, LF or CR line ends), strict about stray quotes.  Text arrives as UTF-8 (with or
// without a byte order mark) or code page 932 and is handed on as UTF-8; with automatic
// detection the first field that is not plain ASCII decides.  Fields keep their spaces.
// Blank lines are no rows.  Reading stops at the first fault, which error() describes with
// its line number: stray or unclosed quotes, text that is not valid in its encoding, a zero
// byte, or a file that cannot be read.
#pragma once

#include <csv.h>
#include <iconv.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace quorvel {
namespace lists {

enum class ListEncoding { automatic, utf8, cp932 };

struct CsvOptions {
  char delimiter = ',';  // '\t' for TSV
  bool quotes = true;    // false: '"' is an ordinary character (plain TSV)
  ListEncoding encoding = ListEncoding::automatic;
};

struct CsvRow {
  std::vector<std::string> fields;  // UTF-8
  long firstLine = 0;               // 1-based physical lines of the file
  long lastLine = 0;                // later than firstLine when a quoted field holds line breaks
};

class CsvReader {
 public:
  explicit CsvReader(const CsvOptions &options = {});
  ~CsvReader();
  CsvReader(const CsvReader &) = delete;
  CsvReader &operator=(const CsvReader &) = delete;

  // One of these before the first next().  openFile is false (error() says why) when the
  // file cannot be opened; "-" reads standard input.
  bool openFile(const std::string &path);
  void openText(const std::string &text);

  // The next row; false at the end of the input (error() empty) or at a fault.
  bool next(CsvRow &row);

  const std::string &error() const { return error_; }
  // What the text turned out to be (automatic until a field that is not ASCII was read).
  ListEncoding encoding() const { return encoding_; }

 private:
  static void onField(void *bytes, size_t length, void *self);
  static void onRowEnd(int terminator, void *self);

  bool fill();                       // reads and parses more input; false at its end
  void parseLine(const char *bytes, size_t length);
  void finishInput();
  bool toUtf8(std::string &field);
  void fail(long line, const std::string &message);

  CsvOptions options_;
  csv_parser parser_{};
  bool parserReady_ = false;
  iconv_t fromCp932_ = reinterpret_cast<iconv_t>(-1);
  ListEncoding encoding_;
  bool guessed_ = false;  // the field being converted is the one that decided the encoding

  std::FILE *file_ = nullptr;
  bool ownsFile_ = false;
  std::string text_;       // openText's input
  size_t textAt_ = 0;
  bool textInput_ = false;
  bool atStart_ = true;    // a byte order mark may come
  bool inputDone_ = false;
  std::string carry_;      // the start of a line whose end has not been read yet

  long line_ = 0;          // the physical line being parsed
  long rowStart_ = 0;
  CsvRow row_;
  std::deque<CsvRow> ready_;
  std::string error_;
};

}  // namespace lists
}  // namespace quorvel
