// SPDX-License-Identifier: MIT
#include "xref_entries.h"

#include <unistd.h>

#include <cstdlib>

namespace mailing {
namespace {

// A temporary file without a name: made in TMPDIR (or /tmp) and removed at once, so that
// nothing is left behind however the run ends.  Null when none can be made.
FILE *unnamedTemporaryFile() {
  const char *folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/quorvel-xref-XXXXXX";
  // mkstemp fills in the name in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.data());
  FILE *file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
}

// An offset of up to ten digits gives exactly 20 bytes, the fixed entry size of the table: 1234
// becomes "0000001234 00000 n " and a newline.
void appendEntry(std::string &out, uint64_t offset) {
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
  out += entry;
}

}  // namespace

// Slot 0 goes unused so that object numbers index directly: firstStreamed 5 gives slots 0 to 4 and
// next_ 5, while values below 1 count as 1.
XrefEntries::XrefEntries(long firstStreamed)
    : early_(static_cast<size_t>(firstStreamed > 1 ? firstStreamed : 1), 0),
      next_(firstStreamed > 1 ? firstStreamed : 1) {}

XrefEntries::~XrefEntries() {
  if (spill_) std::fclose(spill_);
}

void XrefEntries::setEarly(long number, uint64_t offset) {
  if (number > 0 && static_cast<size_t>(number) < early_.size()) early_[static_cast<size_t>(number)] = offset;
}

bool XrefEntries::add(long number, uint64_t offset) {
  if (failed_ || number != next_) return false;
  appendEntry(buffer_, offset);
  ++next_;
  return buffer_.size() < kBuffer || flush();
}

bool XrefEntries::flush() {
  // After a failed attempt the buffer stays over its limit, so each later add tries again to make
  // the file.
  if (!spill_) spill_ = unnamedTemporaryFile();
  // Without a temporary file the entries stay in memory.
  if (!spill_) return true;
  // A short write is final: once failed_ is set, add and write return false.
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), spill_) != buffer_.size()) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool XrefEntries::write(const std::function<bool(const char *data, size_t length)> &out) {
  if (failed_) return false;
  // next_ doubles as the entry count, object 0 included: firstStreamed 5 and three adds give "0
  // 8".
  std::string head = "xref\n0 " + std::to_string(next_) + "\n0000000000 65535 f \n";
  for (size_t n = 1; n < early_.size(); ++n) appendEntry(head, early_[n]);
  if (!out(head.data(), head.size())) return false;
  if (spill_) {
    if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) return false;
    std::vector<char> block(kBuffer);
    for (;;) {
      const size_t n = std::fread(block.data(), 1, block.size(), spill_);
      if (n > 0 && !out(block.data(), n)) return false;
      if (n < block.size()) break;
    }
    if (std::ferror(spill_)) return false;
  }
  // The buffer holds the newest entries, so it must follow the spilled ones to keep number order.
  return out(buffer_.data(), buffer_.size());
}

}  // namespace mailing
