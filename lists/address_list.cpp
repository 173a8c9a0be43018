// SPDX-License-Identifier: MIT
#include "address_list.h"

#include <csv.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace lists {
namespace {

constexpr size_t kChunk = 1 << 16;

// Counts the bytes of the UTF-8 sequences that are complete at the end of a chunk; the
// state carries a sequence that runs over into the next chunk.
class Utf8Checker {
 public:
  bool feed(const unsigned char *p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = p[i];
      if (need_ == 0) {
        if (c < 0x80) continue;
        if (c >= 0xC2 && c <= 0xDF) { need_ = 1; low_ = 0x80; high_ = 0xBF; }
        else if (c == 0xE0) { need_ = 2; low_ = 0xA0; high_ = 0xBF; }
        else if (c == 0xED) { need_ = 2; low_ = 0x80; high_ = 0x9F; }
        else if (c >= 0xE1 && c <= 0xEF) { need_ = 2; low_ = 0x80; high_ = 0xBF; }
        else if (c == 0xF0) { need_ = 3; low_ = 0x90; high_ = 0xBF; }
        else if (c >= 0xF1 && c <= 0xF3) { need_ = 3; low_ = 0x80; high_ = 0xBF; }
        else if (c == 0xF4) { need_ = 3; low_ = 0x80; high_ = 0x8F; }
        else return false;
        continue;
      }
      if (c < low_ || c > high_) return false;
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
    }
    return true;
  }
  bool complete() const { return need_ == 0; }

 private:
  int need_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
};

bool endsWith(const std::string &text, const char *suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = text[text.size() - n + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// Code page 932 bytes as UTF-8; false when a byte sequence is not code page 932.
bool cp932ToUtf8(const std::string &in, std::string &out) {
  out.clear();
  if (in.empty()) return true;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = in;
  char *src = &input[0];
  size_t srcLeft = input.size();
  bool ok = true;
  char buffer[1024];
  while (srcLeft > 0) {
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

bool isValidUtf8(const std::string &bytes) {
  Utf8Checker checker;
  return checker.feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) &&
         checker.complete();
}

struct AddressList::Parser {
  csv_parser csv{};
};

AddressList::~AddressList() {
  if (parser_) csv_free(&parser_->csv);
  if (file_) std::fclose(file_);
}

int AddressList::columnIndex(const std::string &name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == name) return static_cast<int>(i);
  return -1;
}

void AddressList::onField(void *data, size_t length, void *self) {
  auto *list = static_cast<AddressList *>(self);
  list->record_.emplace_back(static_cast<const char *>(data), length);
}

void AddressList::onRecordEnd(int, void *self) {
  auto *list = static_cast<AddressList *>(self);
  list->ready_.push_back(std::move(list->record_));
  list->record_.clear();
}

// Reads the next chunk of the file into the parser; false at the end or on failure.
bool AddressList::fill() {
  if (atEnd_) return false;
  unsigned char buffer[kChunk];
  size_t n = std::fread(buffer, 1, sizeof buffer, file_);
  if (n == 0) {
    atEnd_ = true;
    if (std::ferror(file_)) {
      error_ = std::string("cannot read on: ") + std::strerror(errno);
      return false;
    }
    if (csv_fini(&parser_->csv, onField, onRecordEnd, this) != 0) {
      error_ = std::string("the list ends inside a quoted field (") +
               csv_strerror(csv_error(&parser_->csv)) + ")";
      return false;
    }
    return !ready_.empty();
  }
  const unsigned char *p = buffer;
  if (firstBytes_) {
    firstBytes_ = false;
    if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
      p += 3;
      n -= 3;
    }
  }
  if (csv_parse(&parser_->csv, p, n, onField, onRecordEnd, this) != n) {
    error_ = std::string("the list is not well-formed CSV after record ") +
             std::to_string(records_ + static_cast<long long>(ready_.size())) + " (" +
             csv_strerror(csv_error(&parser_->csv)) + ")";
    atEnd_ = true;
    // The rows before the fault are still handed out; the list then ends as failed.
    return !ready_.empty();
  }
  return true;
}

std::unique_ptr<AddressList> AddressList::open(const std::string &path, ListEncoding encoding,
                                               std::string &error) {
  FILE *probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // One pass over the bytes: the encoding (when asked to detect it) and the header line's
  // delimiter.
  Utf8Checker checker;
  bool utf8 = true;
  std::string headerLine;
  bool headerDone = false;
  unsigned char buffer[kChunk];
  size_t n;
  bool first = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, probe)) > 0) {
    const unsigned char *p = buffer;
    if (first && n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
      p += 3;
      n -= 3;
    }
    first = false;
    if (!headerDone) {
      const void *newline = std::memchr(p, '\n', n);
      const size_t take = newline ? static_cast<size_t>(static_cast<const unsigned char *>(newline) - p) : n;
      headerLine.append(reinterpret_cast<const char *>(p), take);
      headerDone = newline != nullptr;
    }
    if (encoding != ListEncoding::Detect) {
      if (headerDone) break;
      continue;
    }
    if (utf8 && !checker.feed(p, n)) {
      utf8 = false;
      if (headerDone) break;
    }
  }
  const bool readFailed = std::ferror(probe);
  std::fclose(probe);
  if (readFailed) {
    error = "cannot read " + path;
    return nullptr;
  }
  if (encoding == ListEncoding::Detect) utf8 = utf8 && checker.complete();

  std::unique_ptr<AddressList> list(new AddressList);
  list->encoding_ = encoding == ListEncoding::Detect
                        ? (utf8 ? ListEncoding::Utf8 : ListEncoding::Cp932)
                        : encoding;
  const bool tabs = headerLine.find('\t') != std::string::npos;
  const bool commas = headerLine.find(',') != std::string::npos;
  list->delimiter_ = endsWith(path, ".tsv") || endsWith(path, ".tab") || (tabs && !commas)
                         ? '\t' : ',';

  list->file_ = std::fopen(path.c_str(), "rb");
  if (!list->file_) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  list->parser_.reset(new Parser);
  if (csv_init(&list->parser_->csv, CSV_STRICT | CSV_APPEND_NULL | CSV_EMPTY_IS_NULL) != 0) {
    error = "no memory for the CSV parser";
    return nullptr;
  }
  // Fields keep their blanks: the address columns are taken as they stand.
  csv_set_opts(&list->parser_->csv, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_delim(&list->parser_->csv, static_cast<unsigned char>(list->delimiter_));
  csv_set_space_func(&list->parser_->csv, [](unsigned char) { return 0; });

  AddressRow header;
  if (!list->next(header)) {
    error = list->failed() ? list->error() : path + " is empty: it needs a header row";
    return nullptr;
  }
  if (!header.error.empty()) {
    error = "the header row " + header.error;
    return nullptr;
  }
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string name = header.fields[i];
    // Spreadsheet programs pad header cells now and then; names are matched without it.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) {
      error = "column " + std::to_string(i + 1) + " of the header row has no name";
      return nullptr;
    }
    if (list->columnIndex(name) >= 0) {
      error = "the header row names the column '" + name + "' twice";
      return nullptr;
    }
    list->columns_.push_back(name);
  }
  return list;
}

bool AddressList::next(AddressRow &row) {
  while (ready_.empty()) {
    if (!fill()) return false;
  }
  std::vector<std::string> fields = std::move(ready_.front());
  ready_.pop_front();
  ++records_;
  row.number = records_;
  row.error.clear();
  row.fields.clear();
  if (encoding_ == ListEncoding::Cp932) {
    for (const std::string &field : fields) {
      std::string converted;
      if (!cp932ToUtf8(field, converted)) {
        row.error = "holds bytes that are not code page 932";
        converted.clear();
      }
      row.fields.push_back(std::move(converted));
    }
  } else {
    for (std::string &field : fields) {
      if (row.error.empty() && !isValidUtf8(field)) row.error = "holds bytes that are not UTF-8";
      row.fields.push_back(std::move(field));
    }
  }
  if (!columns_.empty() && row.error.empty() && row.fields.size() != columns_.size())
    row.error = "has " + std::to_string(row.fields.size()) + " field" +
                (row.fields.size() == 1 ? "" : "s") + ", the header " +
                std::to_string(columns_.size());
  return true;
}

}  // namespace lists
