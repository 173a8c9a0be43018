// SPDX-License-Identifier: MIT
// Address lists: CSV (RFC 4180) or TSV with a header row, in UTF-8 (with or without a byte
// order mark) or in code page 932 as Japanese spreadsheet programs save it.  Rows are read
// one at a time, so a list of any length takes the same memory; fields come out in UTF-8.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace lists {

enum class ListEncoding { Detect, Utf8, Cp932 };

struct AddressRow {
  long long number = 0;             // the row's record number in the list; the header is 1
  std::vector<std::string> fields;  // UTF-8, one for each header column
  std::string error;                // why the row is unusable (wrong field count, encoding)
};

class AddressList {
 public:
  ~AddressList();
  AddressList(const AddressList &) = delete;
  AddressList &operator=(const AddressList &) = delete;

  // Opens a list file and reads its header.  With Detect the encoding is UTF-8 when every
  // byte of the file is valid UTF-8, else code page 932.  The delimiter is a tab for files
  // named .tsv or .tab, and for a header line that holds tabs and no comma; else a comma.
  // Null with the reason when the file cannot be read or has no usable header.
  static std::unique_ptr<AddressList> open(const std::string &path, ListEncoding encoding,
                                           std::string &error);

  const std::vector<std::string> &columns() const { return columns_; }
  // The index of a header column, or -1.
  int columnIndex(const std::string &name) const;
  ListEncoding encoding() const { return encoding_; }
  char delimiter() const { return delimiter_; }

  // The next row: true with the row, false at the end of the list or when the file cannot
  // be read on (then failed() is true and error() says why).  Empty lines are no rows.
  bool next(AddressRow &row);
  bool failed() const { return !error_.empty(); }
  const std::string &error() const { return error_; }

 private:
  AddressList() = default;
  bool fill();
  static void onField(void *data, size_t length, void *self);
  static void onRecordEnd(int terminator, void *self);

  FILE *file_ = nullptr;
  struct Parser;
  std::unique_ptr<Parser> parser_;
  ListEncoding encoding_ = ListEncoding::Utf8;
  char delimiter_ = ',';
  std::vector<std::string> columns_;
  std::vector<std::string> record_;
  std::deque<std::vector<std::string>> ready_;
  long long records_ = 0;
  bool atEnd_ = false;
  bool firstBytes_ = true;
  std::string error_;
};

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(const std::string &bytes);

}  // namespace lists
