// SPDX-License-Identifier: MIT
#include "merge_run_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "test_files.h"

namespace merge_testing {

std::string slurp(const std::string &path) {
  const std::vector<unsigned char> b = testing_support::readFile(path);
  return std::string(b.begin(), b.end());
}

void spit(const std::string &path, const std::string &text) {
  testing_support::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// An empty name stands for the source tree itself; merge() uses that as the folder to run in.
std::string source(const std::string &relative) { return testing_support::sourcePath(relative); }
namespace {

// A folder of this test process's own (ctest runs each test in a process of its own, side
// by side), removed when the process ends.
class ProcessFolder : public ::testing::Environment {
 public:
  // The folder is made at the first call and remembered, so a process that never asks for a path
  // creates nothing. The process number in the name keeps tests that run side by side apart.
  const std::string &path() {
    if (path_.empty()) {
      // Absolute, since the tool runs in the source tree.
      std::string folder = testing_support::outputPath("mailing-" + std::to_string(getpid()));
      if (folder[0] != '/') {
        char here[4096];
        folder = std::string(getcwd(here, sizeof here) ? here : ".") + "/" + folder;
      }
      mkdir(folder.c_str(), 0755);
      path_ = folder;
    }
    return path_;
  }
  void TearDown() override {
    // Without a path no folder was made, and there is nothing to remove.
    if (!path_.empty()) shell("rm -rf '" + path_ + "'");
  }

 private:
  std::string path_;
};

ProcessFolder *processFolder() {
  static ProcessFolder *folder = [] {
    // GoogleTest takes ownership of a registered environment and deletes it, so it must come from
    // new and must not be deleted here. The static initialiser runs once, which keeps it from
    // being registered twice.
    auto *f = new ProcessFolder;
    ::testing::AddGlobalTestEnvironment(f);
    return f;
  }();
  return folder;
}

// Registered before the tests run, so that its TearDown runs.
const bool registered = processFolder() != nullptr;

}  // namespace

std::string output(const std::string &name) { return processFolder()->path() + "/" + name; }

// Returns standard output only. The exit status is dropped and a command that cannot start gives
// an empty string, so callers judge by the output: zintBars() counts its rows, renderPage() checks
// the picture file.
std::string shell(const std::string &command) {
  std::string out;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Runs the tool from the source tree, so relative paths in the arguments start there. The
// arguments reach the shell as they are, and callers must quote names themselves; the environment
// is text such as NAME=value placed before the program.
Run merge(const std::string &arguments, const std::string &environment) {
  const char *dir = std::getenv("QUORVEL_BUILD_DIR");
  char here[4096];
  // The cd in the command comes before the program is started, so a relative build folder would be
  // looked up from the source tree.
  const std::string program =
      std::string(dir ? dir : (getcwd(here, sizeof here) ? here : ".")) + "/quorvel";
  // The pipe carries standard output alone, so standard error takes a detour through a file, which
  // is read after pclose, when the tool has ended.
  const std::string errPath = output("merge-stderr-" + std::to_string(getpid()) + ".txt");
  const std::string command = "cd '" + source("") + "' && " + environment + " '" + program +
                              "' merge " + arguments + " 2>'" + errPath + "'";
  Run run;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = pclose(pipe);
    // -1 marks a tool that was ended by a signal, which no real exit status can equal.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  run.err = slurp(errPath);
  std::remove(errPath.c_str());
  return run;
}

namespace {

// Splits one CSV line of the report (quoted fields as csv_fwrite writes them).
std::vector<std::string> splitCsv(const std::string &line) {
  // Starts with one field, and each comma outside quotes opens another, so "a,,b" gives three and
  // an empty line gives one empty field. The input is a single line; a quoted value must not hold
  // a line break.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote has to be tried before a single one, or the first of the pair would close
      // the field. The value "say ""hi""" comes out as say "hi".
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

// An empty map stands for a report with another header or with a line that has not exactly six
// fields, so a damaged report is not half accepted. Lines are keyed by row number, and a later
// line for the same row replaces the earlier one.
std::map<long long, ReportLine> readReport(const std::string &path) {
  std::map<long long, ReportLine> lines;
  std::istringstream in(slurp(path));
  std::string line;
  if (!std::getline(in, line) || line != "row,status,barcode_data,page,slot,message") return lines;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = splitCsv(line);
    if (f.size() != 6) {
      lines.clear();
      return lines;
    }
    ReportLine r{std::stoll(f[0]), f[1], f[2], f[3], f[4], f[5]};
    lines[r.row] = r;
  }
  return lines;
}

std::string sampleList() { return source("examples/mailing/addresses.csv"); }

// x, y, w and h are pixels at the given dpi. With -singlefile pdftoppm adds no page number, so the
// result is exactly the base name plus .pgm. An empty Grey means that no usable picture came out.
Grey renderPage(const std::string &pdf, int page, int dpi, int x, int y, int w, int h) {
  const std::string base = output("render-" + std::to_string(getpid()));
  shell("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " +
        std::to_string(w) + " -H " + std::to_string(h) + " -singlefile '" + pdf + "' '" + base + "'");
  const std::string file = base + ".pgm";
  const std::string bytes = slurp(file);
  std::remove(file.c_str());
  Grey grey;
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  in >> magic >> grey.width >> grey.height >> maxValue;
  // One whitespace byte ends the PGM header. It is taken by get() because >> would also skip
  // pixels whose values happen to be whitespace codes.
  in.get();
  if (magic != "P5" || maxValue != 255) return Grey();
  const size_t size = size_t(grey.width) * grey.height;
  const size_t at = static_cast<size_t>(in.tellg());
  if (bytes.size() < at + size) return Grey();
  grey.pixels.assign(bytes.begin() + at, bytes.begin() + at + size);
  return grey;
}

Bars decodeBars(const Grey &p) {
  Bars bars;
  // Columns with ink, and for each run of them (one bar) the rows its ink spans.
  struct Span {
    int left, top, bottom;
  };
  std::vector<Span> spans;
  bool inBar = false;
  for (int x = 0; x < p.width; ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y) {
      if (!p.dark(x, y)) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    if (top < 0) {
      inBar = false;
      continue;
    }
    if (!inBar) spans.push_back({x, top, bottom});
    // A bar is usually several pixels wide and its edge columns may have less ink, so its span
    // grows to the topmost and lowest ink of all its columns.
    Span &s = spans.back();
    s.top = std::min(s.top, top);
    s.bottom = std::max(s.bottom, bottom);
    inBar = true;
  }
  // The pitch is divided by the number of gaps, so one bar is not enough.
  if (spans.size() < 2) return bars;
  int highest = p.height, lowest = 0;
  for (const Span &s : spans) {
    highest = std::min(highest, s.top);
    lowest = std::max(lowest, s.bottom);
  }
  // The whole height is three equal bands, and a bar counts as reaching the top or bottom band
  // when it passes the middle of that band. With ink in rows 0 to 83 a band is 28: a top above row
  // 14 is up, a bottom below row 69 is down. A bar from 0 to 55 is therefore A, one from 28 to 55
  // is T.
  const double third = (lowest - highest + 1) / 3.0;
  double longSum = 0;
  int longCount = 0;
  for (const Span &s : spans) {
    const bool up = s.top < highest + third * 0.5;
    const bool down = s.bottom > lowest - third * 0.5;
    bars.kinds += up && down ? 'L' : up ? 'A' : down ? 'D' : 'T';
    if (up && down) {
      longSum += s.bottom - s.top + 1;
      ++longCount;
    }
  }
  // Measured between left edges, so the width of the bars does not enter into it.
  bars.pitch = double(spans.back().left - spans.front().left) / double(spans.size() - 1);
  bars.longBar = longCount ? longSum / longCount : 0;
  return bars;
}

// Gives the same letters as decodeBars(), so a printed barcode can be compared with zint's as
// plain strings.
std::string zintBars(const std::string &data) {
  // zint --dump gives three rows of hexadecimal module bits: the upper, middle and lower
  // band; every bar is one module followed by one module of space.
  std::istringstream in(shell("zint -b 76 --dump -d '" + data + "' 2>/dev/null"));
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::string bits;
    std::istringstream hex(line);
    std::string byte;
    while (hex >> byte) {
      const int value = std::stoi(byte, nullptr, 16);
      // The highest bit is the leftmost module: A8 becomes 10101000, three bars with their spaces.
      for (int b = 7; b >= 0; --b) bits += (value >> b) & 1 ? '1' : '0';
    }
    rows.push_back(bits);
  }
  if (rows.size() != 3) return "";
  std::string kinds;
  for (size_t i = 0; i < rows[1].size(); i += 2) {
    // Each kind of bar crosses the middle band, so the first gap there is the end of the code and
    // the rest only fills up the last byte.
    if (rows[1][i] != '1') break;
    const bool up = rows[0][i] == '1', down = rows[2][i] == '1';
    kinds += up && down ? 'L' : up ? 'A' : down ? 'D' : 'T';
  }
  return kinds;
}

}  // namespace merge_testing
