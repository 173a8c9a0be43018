// SPDX-License-Identifier: MIT
// Running quorvel merge as a user would, and reading what it made with other programs.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace merge_testing {

struct Run {
  int status = -1;
  std::string out, err;
};

// Runs "quorvel merge ARGUMENTS" (with an optional environment prefix) in the source tree.
Run merge(const std::string &arguments, const std::string &environment = "");
// Runs a shell command; its standard output.
std::string shell(const std::string &command);
std::string slurp(const std::string &path);
void spit(const std::string &path, const std::string &text);
std::string source(const std::string &relative);
std::string output(const std::string &name);

// One line of a report.
struct ReportLine {
  long long row = 0;
  std::string status, data, page, slot, message;
};
// The report's lines by row, or an empty map when its header is not the expected one.
std::map<long long, ReportLine> readReport(const std::string &path);

// The sample list of examples/mailing.
std::string sampleList();

// A grey page as pdftoppm renders it.
struct Grey {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool dark(int x, int y) const { return pixels[size_t(y) * width + x] < 128; }
};
// Page `page` of a PDF rendered at dpi, the part from (x, y) of w x h pixels.
Grey renderPage(const std::string &pdf, int page, int dpi, int x, int y, int w, int h);

// The bars of a customer barcode in the picture, "L", "A", "D" or "T" each (long, ascender,
// descender, timing), with the bar pitch and the long bars' length in pixels.
struct Bars {
  std::string kinds;
  double pitch = 0, longBar = 0;
};
Bars decodeBars(const Grey &picture);
// The same from zint's rendering of the data.
std::string zintBars(const std::string &data);

}  // namespace merge_testing
