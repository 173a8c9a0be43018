// SPDX-License-Identifier: MIT
#include "merge_report.h"

#include <csv.h>

#include <cerrno>
#include <cstring>

namespace mailing {

MergeReport::~MergeReport() { abandon(); }

bool MergeReport::open(const std::string &path, std::string &error) {
  path_ = path;
  if (!output_.open(path)) {
    error = "cannot write the report " + path + ": " + std::strerror(errno);
    return false;
  }
  // The stream is opened on the descriptor that output_ owns, so whoever closes file_ must then
  // call output_.descriptorClosed(), as finish() and abandon() do. For "-" the stream is stdout,
  // which is flushed but not closed here.
  file_ = path == "-" ? stdout : fdopen(output_.descriptor(), "wb");
  if (!file_) {
    error = "cannot write the report " + path + ": " + std::strerror(errno);
    output_.abandon();
    return false;
  }
  failed_ = std::fputs("row,status,barcode_data,page,slot,message\n", file_) < 0;
  return !failed_;
}

// A skipped row 7 with no barcode data comes out as 7,skipped,"",,,"reason", so it still has the
// six columns of the header.
void MergeReport::line(long long row, const char *status, const std::string &data,
                       const std::string &page, const std::string &slot,
                       const std::string &message) {
  // The first failed write sets failed_ and later rows are dropped quietly; callers learn of it
  // from finish().
  if (!file_ || failed_) return;
  std::string text = std::to_string(row) + "," + status + ",";
  FILE *f = file_;
  bool ok = std::fputs(text.c_str(), f) >= 0;
  // Data and messages may hold commas and quotes: they are written as quoted CSV fields.
  ok = ok && csv_fwrite(f, data.data(), data.size()) == 0;
  text = "," + page + "," + slot + ",";
  ok = ok && std::fputs(text.c_str(), f) >= 0;
  ok = ok && csv_fwrite(f, message.data(), message.size()) == 0;
  ok = ok && std::fputc('\n', f) != EOF;
  if (!ok) failed_ = true;
}

void MergeReport::placed(const Piece &piece, const Placement &placement) {
  line(piece.row, "placed", piece.barcodeData, std::to_string(placement.page),
       std::to_string(placement.slot), piece.message);
}

void MergeReport::skipped(const Piece &piece) {
  line(piece.row, "skipped", piece.barcodeData, "", "", piece.message);
}

// Without an open report there is nothing to do and the answer is true. An earlier failure in
// line() still closes or flushes the stream, but makes the result false.
bool MergeReport::finish(std::string &error) {
  if (!file_) return true;
  bool ok = !failed_;
  if (file_ == stdout) {
    ok = std::fflush(stdout) == 0 && ok;
  } else {
    // fclose closes the descriptor that the output file handed over.
    ok = std::fclose(file_) == 0 && ok;
    output_.descriptorClosed();
  }
  file_ = nullptr;
  if (!ok) {
    output_.abandon();
    error = "cannot write the report " + path_;
  }
  return ok;
}

// finish() has to come first: commit() does not look at file_ or failed_, so rows still in the
// stream's buffer would be missed.
bool MergeReport::commit(std::string &error) {
  if (output_.commit()) return true;
  error = "cannot write the report " + path_ + ": " + std::strerror(errno);
  return false;
}

void MergeReport::abandon() {
  if (file_ && file_ != stdout) {
    std::fclose(file_);
    output_.descriptorClosed();
  }
  file_ = nullptr;
  output_.abandon();
}

}  // namespace mailing
