// SPDX-License-Identifier: MIT
#include "address_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvel {
namespace lists {
namespace {

// Turns a delimited text file with a header row into rows whose width is checked against that
// header. AddressList::open reads the file twice: first its opening line alone, to pick the
// delimiter, then through a CsvReader whose first row becomes the column names. Later calls of
// next take rows from that same reader, so failed and error report the reader's fault. A bad
// header gives a null list, while a row of the wrong width is still handed out with its error text
// set.
bool endsWith(const std::string &text, const char *suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = text[text.size() - n + i];
    // Only the text is lowered, so the suffix must be passed in lower case: LIST.TSV then matches
    // ".tsv".
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// The first line of the file, at most 64 KiB of it; false when the file cannot be opened.
bool firstLine(const std::string &path, std::string &line) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  const size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  const void *end = std::memchr(buffer, '\n', n);
  line.assign(buffer, end ? static_cast<const char *>(end) - buffer : n);
  return true;
}

std::string trimmed(std::string name) {
  // Spreadsheet programs pad header cells now and then; names are matched without it.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
  size_t start = 0;
  while (start < name.size() && name[start] == ' ') ++start;
  return name.substr(start);
}

}  // namespace

int AddressList::columnIndex(const std::string &name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == name) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<AddressList> AddressList::open(const std::string &path, ListEncoding encoding,
                                               std::string &error) {
  std::string header;
  if (!firstLine(path, header)) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<AddressList> list(new AddressList);
  const bool tabs = header.find('\t') != std::string::npos;
  const bool commas = header.find(',') != std::string::npos;
  // The whole || chain is the condition of the ?:, so a .tsv or .tab name gives a tab even when
  // the header holds commas. For other names one comma in the header line is enough to rule the
  // tab out.
  list->delimiter_ =
      endsWith(path, ".tsv") || endsWith(path, ".tab") || (tabs && !commas) ? '\t' : ',';
  CsvOptions options;
  options.delimiter = list->delimiter_;
  options.encoding = encoding;
  list->reader_.reset(new CsvReader(options));
  if (!list->reader_->openFile(path)) {
    error = list->reader_->error();
    return nullptr;
  }
  CsvRow row;
  if (!list->reader_->next(row)) {
    error = list->failed() ? list->error() : path + " is empty: it needs a header row";
    return nullptr;
  }
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const std::string name = trimmed(row.fields[i]);
    if (name.empty()) {
      error = "column " + std::to_string(i + 1) + " of the header row has no name";
      return nullptr;
    }
    // The lookup comes after trimming and before the name is added, so "city" and "city " collide
    // while a new name gives -1.
    if (list->columnIndex(name) >= 0) {
      error = "the header row names the column '" + name + "' twice";
      return nullptr;
    }
    list->columns_.push_back(name);
  }
  return list;
}

bool AddressList::next(AddressRow &row) {
  CsvRow csv;
  if (!reader_->next(csv)) return false;
  row.number = csv.firstLine;
  row.fields = std::move(csv.fields);
  row.error.clear();
  // The row stays readable with too few or too many fields, so callers must check row.error before
  // indexing fields by column.
  if (row.fields.size() != columns_.size())
    row.error = "has " + std::to_string(row.fields.size()) + " field" +
                (row.fields.size() == 1 ? "" : "s") + ", the header " +
                std::to_string(columns_.size());
  return true;
}

}  // namespace lists
}  // namespace quorvel
