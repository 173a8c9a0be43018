// SPDX-License-Identifier: MIT
// The per-user profile: an INI file (sections, keys, values) in the user's configuration
// folder, read and written through GetProfileStringA and WriteProfileStringA.  The
// "devices" section always lists the printers the layer knows, and "windows" "device"
// falls back to the CUPS default destination while the file holds no entry of its own.
//
// The file belongs to the user: a write changes the one line it concerns in place and
// leaves every other byte as it was (comments, spacing, line endings, a byte order mark,
// the order of sections), and the file keeps its permissions, its links and its inode.  A
// file that cannot be read is never written.  Readers take a shared lock on the file and
// writers an exclusive one, so that no reader sees half an edit.  Also wsprintfA and
// GetForegroundWindow.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

std::mutex profileMutex;
std::string explicitPath;
std::string pathSnapshot;

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Section and key names compare without regard to ASCII case, as Windows compares them.
bool sameName(const std::string &a, const char *b) { return b && ascii::equalIgnoringCase(a, b); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string profilePath() {
  if (!explicitPath.empty()) return explicitPath;
  if (const char *env = std::getenv("QUORVEL_PROFILE"); env && *env) return env;
  std::string base;
  if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char *home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = ".";
  }
  return base + "/quorvel/profile.ini";
}

// ---- the file's text and where its sections and entries stand in it ----

struct Line {
  size_t begin, end, next;  // the text [begin, end), its line break up to next
};
struct Entry {
  std::string key;
  size_t line;
  size_t valueBegin, valueEnd;  // the value without the blanks around it
};
struct Section {
  std::string name;
  size_t header;         // its header line
  size_t last;           // the last line that belongs to it
  std::vector<Entry> entries;
};

class ProfileText {
 public:
  explicit ProfileText(std::string bytes) : bytes_(std::move(bytes)) { parse(); }

  const std::string &bytes() const { return bytes_; }
  const std::vector<Section> &sections() const { return sections_; }

  const Section *section(const char *name) const {
    for (const Section &s : sections_)
      if (sameName(s.name, name)) return &s;
    return nullptr;
  }
  const Entry *entry(const Section &s, const char *key) const {
    for (const Entry &e : s.entries)
      if (sameName(e.key, key)) return &e;
    return nullptr;
  }
  std::string value(const Entry &e) const {
    return bytes_.substr(e.valueBegin, e.valueEnd - e.valueBegin);
  }

  // The text after a change: the value of an entry, a new entry, an entry or a section
  // removed.  Only the bytes of that line (or those lines) differ.
  std::string withValue(const Entry &e, const std::string &value) const {
    std::string text = bytes_;
    text.replace(e.valueBegin, e.valueEnd - e.valueBegin, value);
    return text;
  }
  std::string withNewEntry(const Section *s, const std::string &section, const std::string &key,
                           const std::string &value) const {
    std::string text = bytes_;
    std::string addition;
    size_t at;
    if (s) {
      // After the section's last entry (or its header), before blank and comment lines.
      size_t after = s->entries.empty() ? s->header : s->entries.back().line;
      at = lines_[after].next;
    } else {
      at = text.size();
      addition = "[" + section + "]" + lineBreak();
    }
    addition += key + "=" + value + lineBreak();
    // A last line without a line break gets one before anything follows it.
    if (at == text.size() && !text.empty() && text.back() != '\n' &&
        at > bomLength()) {
      addition = lineBreak() + addition;
    }
    text.insert(at, addition);
    return text;
  }
  std::string withoutEntry(const Entry &e) const {
    std::string text = bytes_;
    text.erase(lines_[e.line].begin, lines_[e.line].next - lines_[e.line].begin);
    return text;
  }
  std::string withoutSection(const Section &s) const {
    std::string text = bytes_;
    text.erase(lines_[s.header].begin, lines_[s.last].next - lines_[s.header].begin);
    return text;
  }

 private:
  size_t bomLength() const {
    return bytes_.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  }
  // The file's own line break: that of its first line, "\n" for a file without one.
  std::string lineBreak() const {
    size_t newline = bytes_.find('\n');
    return newline != std::string::npos && newline > 0 && bytes_[newline - 1] == '\r' ? "\r\n"
                                                                                       : "\n";
  }

  void parse() {
    size_t position = bomLength();
    while (position < bytes_.size()) {
      size_t newline = bytes_.find('\n', position);
      size_t next = newline == std::string::npos ? bytes_.size() : newline + 1;
      size_t end = newline == std::string::npos ? bytes_.size() : newline;
      if (end > position && bytes_[end - 1] == '\r') --end;
      lines_.push_back({position, end, next});
      position = next;
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      size_t begin = lines_[i].begin, end = lines_[i].end;
      while (begin < end && isBlank(bytes_[begin])) ++begin;
      while (end > begin && isBlank(bytes_[end - 1])) --end;
      if (begin == end || bytes_[begin] == ';' || bytes_[begin] == '#') continue;
      if (bytes_[begin] == '[' && bytes_[end - 1] == ']' && end - begin >= 2) {
        sections_.push_back({trimmed(begin + 1, end - 1), i, i, {}});
        continue;
      }
      if (sections_.empty()) continue;
      sections_.back().last = i;
      size_t equals = bytes_.find('=', begin);
      if (equals == std::string::npos || equals >= end) continue;
      size_t valueBegin = equals + 1;
      while (valueBegin < end && isBlank(bytes_[valueBegin])) ++valueBegin;
      sections_.back().entries.push_back({trimmed(begin, equals), i, valueBegin, end});
    }
    // Blank and comment lines up to the next header belong to the section before it.
    for (size_t s = 0; s < sections_.size(); ++s)
      sections_[s].last = (s + 1 < sections_.size() ? sections_[s + 1].header : lines_.size()) - 1;
  }

  std::string trimmed(size_t begin, size_t end) const {
    while (begin < end && isBlank(bytes_[begin])) ++begin;
    while (end > begin && isBlank(bytes_[end - 1])) --end;
    return bytes_.substr(begin, end - begin);
  }

  std::string bytes_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
};

// ---- the file itself ----

// An open profile file under a lock: shared for reading, exclusive for an edit.
class ProfileFile {
 public:
  ~ProfileFile() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }

  // Reads the file under a shared lock.  False when it exists and cannot be read (or is
  // not a regular file); a missing file reads as empty.
  bool openForReading(const std::string &path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return errno == ENOENT;
    return lockAndRead(LOCK_SH);
  }

  // Opens the file for an edit under an exclusive lock and reads it; a missing file is
  // made when `create` says so, and is missing (and true) otherwise.
  bool openForEditing(const std::string &path, bool create) {
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0 && errno == ENOENT && !create) return true;
    if (fd_ < 0 && errno == ENOENT) {
      makeParents(path);
      fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_CREAT | O_EXCL, 0666);
      if (fd_ >= 0) created_ = true;
      else if (errno == EEXIST) fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd_ < 0) return false;
    if (!lockAndRead(LOCK_EX)) {
      if (created_) unlink(path.c_str());
      return false;
    }
    return true;
  }

  bool exists() const { return fd_ >= 0; }
  bool created() const { return created_; }
  const std::string &text() const { return text_; }

  // Writes the new text over the old from the first byte that differs.  Room for a longer
  // text is claimed first, so that a full disk leaves the file as it was.
  bool replace(const std::string &text) {
    size_t same = 0;
    while (same < text.size() && same < text_.size() && text[same] == text_[same]) ++same;
    if (same == text.size() && text.size() == text_.size()) return true;
    if (text.size() > text_.size()) {
      int error = posix_fallocate(fd_, 0, static_cast<off_t>(text.size()));
      if (error != 0 && error != EOPNOTSUPP && error != EINVAL) return false;
    }
    if (!writeAt(text, same) || ftruncate(fd_, static_cast<off_t>(text.size())) != 0) {
      // Put the old bytes back as far as the disk allows.
      writeAt(text_, same);
      if (ftruncate(fd_, static_cast<off_t>(text_.size())) != 0) {}
      return false;
    }
    text_ = text;
    return true;
  }

 private:
  static void makeParents(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      mkdir(path.substr(0, slash).c_str(), 0755);
  }

  bool lockAndRead(int how) {
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return fail();
    int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail();
    while (flock(fd_, how) != 0)
      if (errno != EINTR) return fail();
    text_.clear();
    char buffer[8192];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) text_.append(buffer, static_cast<size_t>(n));
      else if (n == 0) break;
      else if (errno != EINTR) return fail();
    }
    return true;
  }

  bool writeAt(const std::string &text, size_t from) {
    while (from < text.size()) {
      ssize_t n = pwrite(fd_, text.data() + from, text.size() - from, static_cast<off_t>(from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      from += static_cast<size_t>(n);
    }
    return true;
  }

  bool fail() {
    close(fd_);
    fd_ = -1;
    return false;
  }

  int fd_ = -1;
  bool created_ = false;
  std::string text_;
};

// The last entry that this process added where the file had none, so that removing it
// again (or writing back what the profile showed before it) restores the file's exact
// bytes, down to a section header or a final line break that came with it, or to no file.
struct Addition {
  bool valid = false;
  std::string path, section, key;
  bool fileExisted = false;
  std::string before, after;
  std::string shownBefore;  // what a read of the key gave before; "" when nothing
};
Addition lastAddition;  // guarded by profileMutex

// ---- lookups ----

// Copies text as GDI does: at most size-1 characters and a zero; the count copied.
DWORD copyOut(const std::string &text, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

// A list of names, each zero-terminated, with one more zero at the end; cut short when
// it does not fit, and then the count is size-2.
DWORD copyList(const std::vector<std::string> &names, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  std::string all;
  for (const std::string &name : names) {
    all += name;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    if (all.empty()) out[1] = '\0';
    return static_cast<DWORD>(all.size());
  }
  std::memcpy(out, all.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

// The entry that names the default destination of the printers' own system.
std::string systemDefaultEntry(const PrinterList &printers) {
  const PrinterInfo *info = printers.systemDefault();
  return info ? info->name + "," + devicesEntry(*info) : "";
}

bool lookUp(const ProfileText &profile, const PrinterList &printers, const char *section,
            const char *key, std::string *value) {
  if (sameName("devices", section)) {
    if (const PrinterInfo *info = printers.find(key)) {
      *value = devicesEntry(*info);
      return true;
    }
  }
  if (const Section *found = profile.section(section))
    if (const Entry *entry = profile.entry(*found, key)) {
      *value = profile.value(*entry);
      return true;
    }
  if (sameName("windows", section) && sameName("device", key)) {
    *value = systemDefaultEntry(printers);
    return !value->empty();
  }
  return false;
}

// The file's text for a read; empty when there is none or it cannot be read.
ProfileText readProfile(const std::string &path) {
  ProfileFile file;
  if (!file.openForReading(path)) return ProfileText("");
  return ProfileText(file.text());
}

bool undoesLastAddition(const std::string &path, const char *section, const char *key,
                        const char *value, const ProfileFile &file) {
  const Addition &a = lastAddition;
  return a.valid && a.path == path && sameName(a.section, section) && key &&
         sameName(a.key, key) && file.text() == a.after &&
         (!value || (!a.shownBefore.empty() && a.shownBefore == value));
}

BOOL writeEntry(const char *section, const char *key, const char *value) {
  std::string path = profilePath();
  ProfileFile file;
  // Only a new entry makes a file; removing from a missing file has nothing to do.
  bool adds = key && value;
  if (!file.openForEditing(path, adds)) return FALSE;
  if (!file.exists()) return TRUE;

  if (undoesLastAddition(path, section, key, value, file)) {
    Addition undone = lastAddition;
    lastAddition.valid = false;
    if (!undone.fileExisted) return unlink(path.c_str()) == 0 || errno == ENOENT;
    return file.replace(undone.before);
  }

  ProfileText profile(file.text());
  const Section *found = profile.section(section);
  const Entry *entry = found && key ? profile.entry(*found, key) : nullptr;
  std::string text;
  if (!key) text = found ? profile.withoutSection(*found) : profile.bytes();
  else if (!value) text = entry ? profile.withoutEntry(*entry) : profile.bytes();
  else if (entry) text = profile.withValue(*entry, value);
  else text = profile.withNewEntry(found, section, key, value);

  Addition addition;
  if (adds && !entry) {
    addition.valid = true;
    addition.path = path;
    addition.section = section;
    addition.key = key;
    addition.fileExisted = !file.created();
    addition.before = file.text();
    addition.after = text;
    PrinterList printers;
    lookUp(profile, printers, section, key, &addition.shownBefore);
  }
  if (!file.replace(text)) {
    if (file.created()) unlink(path.c_str());
    return FALSE;
  }
  lastAddition = addition;
  return TRUE;
}

}  // namespace

std::string profileDefaultPrinter(const PrinterList &printers) {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(profileMutex);
    ProfileText profile = readProfile(profilePath());
    if (!lookUp(profile, printers, "windows", "device", &value)) return "";
  }
  size_t comma = value.find(',');
  return comma == std::string::npos ? value : value.substr(0, comma);
}

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback,
                                           LPSTR out, DWORD size) {
  TraceLine("GetProfileStringA").str(section).str(key).str(fallback).word(out ? "ptr" : "null")
      .num(size);
  std::lock_guard<std::mutex> lock(profileMutex);
  ProfileText profile = readProfile(profilePath());
  if (!section) {
    std::vector<std::string> names;
    for (const Section &s : profile.sections()) names.push_back(s.name);
    return copyList(names, out, size);
  }
  PrinterList printers;
  if (!key) {
    std::vector<std::string> names;
    if (sameName("devices", section)) names = printers.names();
    if (const Section *found = profile.section(section))
      for (const Entry &entry : found->entries) {
        bool listed = false;
        for (const std::string &n : names) listed = listed || sameName(n, entry.key.c_str());
        if (!listed) names.push_back(entry.key);
      }
    return copyList(names, out, size);
  }
  std::string value;
  if (!lookUp(profile, printers, section, key, &value)) value = fallback ? fallback : "";
  return copyOut(value, out, size);
}

extern "C" QPL_API BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  TraceLine("WriteProfileStringA").str(section).str(key).str(value);
  if (!section) return FALSE;
  std::lock_guard<std::mutex> lock(profileMutex);
  return writeEntry(section, key, value);
}

extern "C" QPL_API void SetProfilePath(const char *path) {
  TraceLine("SetProfilePath").str(path);
  std::lock_guard<std::mutex> lock(profileMutex);
  explicitPath = path ? path : "";
}

extern "C" QPL_API const char *GetProfilePath(void) {
  std::lock_guard<std::mutex> lock(profileMutex);
  pathSnapshot = profilePath();
  return pathSnapshot.c_str();
}

// GDI's formatter, as the C library's: at most 1024 bytes, the zero included.
extern "C" QPL_API int wsprintfA(LPSTR out, LPCSTR format, ...) {
  TraceLine("wsprintfA").word(out ? "ptr" : "null").str(format);
  if (!out || !format) return 0;
  constexpr size_t kLimit = 1024;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(out, kLimit, format, args);
  va_end(args);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  return n < static_cast<int>(kLimit) ? n : static_cast<int>(kLimit - 1);
}

extern "C" QPL_API HWND GetForegroundWindow(void) {
  TraceLine("GetForegroundWindow");
  return nullptr;  // this layer has no windows
}
