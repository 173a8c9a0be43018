// SPDX-License-Identifier: MIT
// Address lists: a CSV or TSV file with a header row whose names the template's fields use.
// Rows are read one at a time through the CSV reader, so a list of any length takes the same
// memory; fields come out in UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "csv_reader.h"

namespace quorvel {
namespace lists {

struct AddressRow {
  long number = 0;                  // the list's line where the row starts; the header is 1
  std::vector<std::string> fields;  // UTF-8, one for each header column
  std::string error;                // why the row is unusable (its width), or ""
};

class AddressList {
 public:
  // Opens a list file and reads its header.  The delimiter is a tab for files named .tsv or
  // .tab and for a header line that holds tabs and no comma, else a comma.  Null with the
  // reason when the file cannot be read or has no usable header.
  static std::unique_ptr<AddressList> open(const std::string &path, ListEncoding encoding,
                                           std::string &error);

  const std::vector<std::string> &columns() const { return columns_; }
  // The index of a header column, or -1.
  int columnIndex(const std::string &name) const;
  char delimiter() const { return delimiter_; }
  ListEncoding encoding() const { return reader_->encoding(); }

  // The next row: true with the row, false at the end of the list or at a fault in it (then
  // failed() is true and error() says where and why).
  bool next(AddressRow &row);
  bool failed() const { return !reader_->error().empty(); }
  const std::string &error() const { return reader_->error(); }

 private:
  AddressList() = default;

  std::unique_ptr<CsvReader> reader_;
  char delimiter_ = ',';
  std::vector<std::string> columns_;
};

}  // namespace lists
}  // namespace quorvel
