// SPDX-License-Identifier: MIT
// The per-user profile: an INI file (sections, keys, values) in the user's configuration
// folder, read and written through GetProfileStringA and WriteProfileStringA.  The
// "devices" section always lists the printers the layer knows (CUPS destinations and test
// printers), and "windows" "device" falls back to the CUPS default destination while the
// file holds no entry of its own.  Also wsprintfA and GetForegroundWindow.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

std::mutex profileMutex;
std::string explicitPath;
std::string pathSnapshot;

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};
using Profile = std::vector<Section>;

bool sameName(const std::string &a, const char *b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string trim(const std::string &text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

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

Profile load(const std::string &path) {
  Profile profile;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string text = trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      profile.push_back({trim(text.substr(1, text.size() - 2)), {}});
      continue;
    }
    size_t equals = text.find('=');
    if (equals == std::string::npos || profile.empty()) continue;
    profile.back().entries.emplace_back(trim(text.substr(0, equals)),
                                        trim(text.substr(equals + 1)));
  }
  return profile;
}

void makeParents(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
}

// Written beside the file and renamed over it, so that a reader never sees half a file.
bool save(const std::string &path, const Profile &profile) {
  if (profile.empty()) {
    // Nothing left to keep: no file, as before the first write.
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
  }
  makeParents(path);
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    for (const Section &section : profile) {
      out << '[' << section.name << "]\n";
      for (const auto &entry : section.entries) out << entry.first << '=' << entry.second << '\n';
      out << '\n';
    }
    if (!out.flush()) return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

Section *findSection(Profile &profile, const char *name) {
  for (Section &section : profile)
    if (sameName(section.name, name)) return &section;
  return nullptr;
}

const std::string *findValue(Profile &profile, const char *section, const char *key) {
  Section *found = findSection(profile, section);
  if (!found) return nullptr;
  for (const auto &entry : found->entries)
    if (sameName(entry.first, key)) return &entry.second;
  return nullptr;
}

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

// The entry that names the CUPS default destination as the default printer.
std::string cupsDefaultEntry() {
  std::string name = cupsDefaultPrinter();
  if (name.empty()) return "";
  PrinterInfo info;
  if (!findPrinter(name, &info)) return "";
  return name + "," + devicesEntry(info);
}

bool lookUp(Profile &profile, const char *section, const char *key, std::string *value) {
  if (sameName("devices", section)) {
    PrinterInfo info;
    if (findPrinter(key, &info)) {
      *value = devicesEntry(info);
      return true;
    }
  }
  if (const std::string *stored = findValue(profile, section, key)) {
    *value = *stored;
    return true;
  }
  if (sameName("windows", section) && sameName("device", key)) {
    *value = cupsDefaultEntry();
    return !value->empty();
  }
  return false;
}

}  // namespace

std::string profileDefaultPrinter() {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(profileMutex);
    Profile profile = load(profilePath());
    if (!lookUp(profile, "windows", "device", &value)) return "";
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
  Profile profile = load(profilePath());
  if (!section) {
    std::vector<std::string> names;
    for (const Section &s : profile) names.push_back(s.name);
    return copyList(names, out, size);
  }
  if (!key) {
    std::vector<std::string> names;
    if (sameName("devices", section)) names = printerNames();
    if (Section *found = findSection(profile, section))
      for (const auto &entry : found->entries) {
        bool listed = false;
        for (const std::string &n : names) listed = listed || sameName(n, entry.first.c_str());
        if (!listed) names.push_back(entry.first);
      }
    return copyList(names, out, size);
  }
  std::string value;
  if (!lookUp(profile, section, key, &value)) value = fallback ? fallback : "";
  return copyOut(value, out, size);
}

extern "C" QPL_API BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  TraceLine("WriteProfileStringA").str(section).str(key).str(value);
  if (!section) return FALSE;
  std::lock_guard<std::mutex> lock(profileMutex);
  // The default entry that the file would give anyway (the CUPS default) is not stored:
  // putting it back after a temporary change leaves the default following CUPS.
  if (key && value && *value && sameName("windows", section) && sameName("device", key) &&
      cupsDefaultEntry() == value)
    value = nullptr;
  std::string path = profilePath();
  Profile profile = load(path);
  Section *found = findSection(profile, section);
  if (!key) {
    // A null key removes the whole section.
    if (!found) return TRUE;
    profile.erase(profile.begin() + (found - profile.data()));
    return save(path, profile);
  }
  if (!found) {
    if (!value) return TRUE;  // nothing to remove
    profile.push_back({section, {}});
    found = &profile.back();
  }
  auto &entries = found->entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!sameName(entries[i].first, key)) continue;
    if (value) {
      entries[i].second = value;
    } else {
      entries.erase(entries.begin() + static_cast<long>(i));
      // A section emptied by a removal goes too, so that removing what a call added
      // leaves the file as it was.
      if (entries.empty()) profile.erase(profile.begin() + (found - profile.data()));
    }
    return save(path, profile);
  }
  if (!value) return TRUE;
  entries.emplace_back(key, value);
  return save(path, profile);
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

// GDI's formatter: %s %c %d %i %u %x %X %% with flags "-" and "0", a width, a precision
// for strings and the size prefixes l and h; at most 1024 bytes, the zero included.
extern "C" QPL_API int wsprintfA(LPSTR out, LPCSTR format, ...) {
  TraceLine("wsprintfA").word(out ? "ptr" : "null").str(format);
  if (!out || !format) return 0;
  constexpr size_t kLimit = 1024;
  std::string text;
  va_list args;
  va_start(args, format);
  for (const char *p = format; *p && text.size() < kLimit; ++p) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    ++p;
    bool left = false, zero = false;
    for (; *p == '-' || *p == '0'; ++p) (*p == '-' ? left : zero) = true;
    int width = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) width = width * 10 + (*p - '0');
    int precision = -1;
    if (*p == '.') {
      precision = 0;
      for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        precision = precision * 10 + (*p - '0');
    }
    while (*p == 'l' || *p == 'h') ++p;
    std::string piece;
    char buffer[32];
    switch (*p) {
      case 's': {
        const char *s = va_arg(args, const char *);
        if (!s) s = "(null)";
        piece = precision >= 0 ? std::string(s, strnlen(s, static_cast<size_t>(precision)))
                               : std::string(s);
        zero = false;
        break;
      }
      case 'c': piece = std::string(1, static_cast<char>(va_arg(args, int))); zero = false; break;
      case 'd':
      case 'i': std::snprintf(buffer, sizeof buffer, "%d", va_arg(args, int)); piece = buffer; break;
      case 'u': std::snprintf(buffer, sizeof buffer, "%u", va_arg(args, unsigned)); piece = buffer; break;
      case 'x': std::snprintf(buffer, sizeof buffer, "%x", va_arg(args, unsigned)); piece = buffer; break;
      case 'X': std::snprintf(buffer, sizeof buffer, "%X", va_arg(args, unsigned)); piece = buffer; break;
      case '%': piece = "%"; break;
      case '\0': --p; break;
      default: piece = std::string(1, *p); break;
    }
    if (static_cast<int>(piece.size()) < width) {
      size_t pad = static_cast<size_t>(width) - piece.size();
      if (left) piece.append(pad, ' ');
      else if (zero && !piece.empty() && piece[0] == '-') piece.insert(1, pad, '0');
      else piece.insert(0, pad, zero ? '0' : ' ');
    }
    text += piece;
  }
  va_end(args);
  if (text.size() > kLimit - 1) text.resize(kLimit - 1);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

extern "C" QPL_API HWND GetForegroundWindow(void) {
  TraceLine("GetForegroundWindow");
  return nullptr;  // this layer has no windows
}
