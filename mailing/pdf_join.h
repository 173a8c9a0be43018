// SPDX-License-Identifier: MIT
// Joins PDF documents drawn separately (chunks of a mailing, each drawn on a thread of its
// own) into one document, page after page, as their bytes arrive in order.  The joined file
// is written as it goes: the objects' file offsets go to a temporary file as they come, and
// only the page objects' numbers are kept, so its memory grows by a few bytes a page, not
// with the pages' content.
//
// It takes the documents that the layer's PDF writer makes (Cairo's): a classic cross-
// reference table, one trailer, a catalog with one flat page tree.  Their objects are
// renumbered (in the order they are written), their streams copied as they are.  A picture
// that comes again (the same image dictionary and bytes) is written once and shared, as long
// as it is among the pictures remembered for that (see recent_pictures.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recent_pictures.h"
#include "xref_entries.h"

namespace mailing {

class PdfJoiner {
 public:
  using Writer = std::function<bool(const unsigned char *data, size_t length)>;

  // title and creationDate ("YYYY-MM-DDThh:mm:ssZ" or "") go into the joined document's
  // information dictionary.
  PdfJoiner(Writer writer, std::string title, std::string creationDate);

  // Appends every page of one whole PDF document; false with the reason when it is not a
  // document of the kind described above or the bytes cannot be written.
  bool append(const std::string &document, std::string &error);
  // Writes the page tree, the catalog and the cross-reference table.
  bool finish(std::string &error);

  long long pages() const { return static_cast<long long>(pageObjects_.size()); }

 private:
  bool put(const std::string &text);
  bool put(const char *data, size_t length);
  bool startObject(long number);
  bool pictureKey(const std::string &document, size_t from, size_t to, std::string &key) const;

  Writer writer_;
  std::string title_, creationDate_;
  uint64_t written_ = 0;
  bool failed_ = false;
  XrefEntries offsets_;
  std::vector<long> pageObjects_;
  RecentPictures pictures_;
};

}  // namespace mailing
