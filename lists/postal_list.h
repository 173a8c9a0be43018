// SPDX-License-Identifier: MIT
// Japan Post's postal-code list (the KEN_ALL format: 15 columns, code page 932 or UTF-8),
// read one town area at a time.  A town area name too long for one row continues over the
// following rows of the same postal code until its bracket closes; the reader joins them.
// Notes in brackets are taken off the name: ranges of 丁目 such as (１～７丁目) are kept as
// numbers, others such as (次のビルを除く) only in the name as listed.  The entry
// "以下に掲載がない場合" marks a representative postal code.
#pragma once

#include <string>
#include <vector>

#include "csv_reader.h"

namespace quorvel {
namespace lists {

struct ChomeRange {
  int first, last;
};

struct PostalEntry {
  std::string localCode;     // the municipality's code (5 digits)
  std::string postalCode;    // 7 digits
  std::string prefecture;    // 千葉県
  std::string city;          // 千葉市稲毛区
  std::string townAsListed;  // the whole name with its notes, joined over its rows
  std::string town;          // the town area name without notes; empty, see below
  // The list's entry for the addresses of the municipality that it does not list one by
  // one: such a code gets no customer barcode.
  bool representative = false;
  // The address number follows the municipality's name directly (a town area "一円", or
  // "…の次に番地がくる場合"): the address is cut after `city`.
  bool followsCity = false;
  std::vector<ChomeRange> chome;  // the 丁目 that the entry covers; empty: no limit
  long firstLine = 0, lastLine = 0;
};

class PostalListReader {
 public:
  explicit PostalListReader(ListEncoding encoding = ListEncoding::automatic);

  bool open(const std::string &path);  // false: error() says why
  void openText(const std::string &text);

  // The next entry; false at the end (error() empty) or at a fault of the file: a row that
  // is not 15 columns, a postal code that is not 7 digits, a name whose bracket never
  // closes, text that is not valid.
  bool next(PostalEntry &entry);
  const std::string &error() const { return error_; }

 private:
  bool fail(long line, const std::string &message);

  CsvReader rows_;
  std::string error_;
};

// The entry's town name made from its listed name (notes off, representative and
// whole-municipality entries recognised).  Exposed for tests.
void settleTownName(PostalEntry &entry);

}  // namespace lists
}  // namespace quorvel
