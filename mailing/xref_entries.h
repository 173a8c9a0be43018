// SPDX-License-Identifier: MIT
// The entries of a PDF cross-reference table, gathered while a long document is written
// and written out at its end.  The entries of the objects numbered from the first streamed
// one on arrive in number order and go, as table text, to an unnamed temporary file as
// they come, so the memory they take stays the same however many objects there are (in
// memory only where no temporary file can be made).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace mailing {

class XrefEntries {
 public:
  // Objects 1 to firstStreamed - 1 are set at any time with setEarly; object 0 is the head
  // of the free list.
  explicit XrefEntries(long firstStreamed);
  ~XrefEntries();
  XrefEntries(const XrefEntries &) = delete;
  XrefEntries &operator=(const XrefEntries &) = delete;

  void setEarly(long number, uint64_t offset);
  // The offset of object next(); false when number is not next() or the entry could not be
  // kept.
  bool add(long number, uint64_t offset);
  long next() const { return next_; }

  // The table ("xref", its one section and every entry) in pieces to out; false when the
  // entries could not be kept or out failed.
  bool write(const std::function<bool(const char *data, size_t length)> &out);

 private:
  bool flush();

  static constexpr size_t kBuffer = 1 << 16;

  std::vector<uint64_t> early_;
  long next_;
  std::string buffer_;  // entries not yet in the file
  FILE *spill_ = nullptr;
  bool failed_ = false;
};

}  // namespace mailing
