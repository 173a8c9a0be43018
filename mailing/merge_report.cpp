// SPDX-License-Identifier: MIT
#include "merge_report.h"

#include <csv.h>

#include <cerrno>
#include <cstring>

namespace mailing {

MergeReport::~MergeReport() {
  if (file_ && file_ != stdout) std::fclose(file_);
}

bool MergeReport::open(const std::string &path, std::string &error) {
  path_ = path;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the report " + path + ": " + std::strerror(errno);
    return false;
  }
  failed_ = std::fputs("row,status,barcode_data,page,slot,message\n", file_) < 0;
  return !failed_;
}

void MergeReport::line(long long row, const char *status, const std::string &data,
                       const std::string &page, const std::string &slot,
                       const std::string &message) {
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

bool MergeReport::close(std::string &error) {
  if (!file_) return true;
  bool ok = !failed_;
  if (file_ == stdout) ok = std::fflush(stdout) == 0 && ok;
  else ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) error = "cannot write the report " + path_;
  return ok;
}

void MergeReport::abandon() {
  if (!file_) return;
  if (file_ != stdout) {
    std::fclose(file_);
    std::remove(path_.c_str());
  }
  file_ = nullptr;
}

}  // namespace mailing
