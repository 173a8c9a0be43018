// SPDX-License-Identifier: MIT
// Text in every PDF the layer writes, printed, made of recorded pages or drawn straight into
// a document, is text: pdftotext reads back each line as it was drawn, digits and Japanese
// included, in vertical writing (where full-width characters stand in their vertical forms),
// turned, spaced, and in the synthetic bold italic that a font without those styles gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "printjob_fixture.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "test_files.h"
#include "linux/pdf_documents.h"
#include "linux/tool_run.h"

namespace {

using printjob_testing::PrintJobTest;

struct Line {
  const char *what;
  const char *text;      // UTF-8, or code page 932 bytes where ansi is set
  const char *expected;  // what pdftotext reads, UTF-8
  bool ansi;
  const char *face;
  int charExtra, bold, italic, underline, escapement;
};

// One line a page; the expected text is compared without blanks and line breaks, as a
// reader lays out vertical and turned text on lines of its own.
const Line kLines[] = {
    {"page number", "Page 12 of 12: 0123456789", nullptr, false, "MS Gothic", 0, 0, 0, 0, 0},
    {"address", "〒263-0023 千葉県千葉市稲毛区緑町3丁目30-8", nullptr, false, "MS Gothic", 0, 0, 0,
     0, 0},
    {"code page 932 bytes", "\x82\xa0\x8a\xbf\x8e\x9a \xb6\xc0\xb6\xc5 ABC 123",
     "あ漢字ｶﾀｶﾅABC123", true, "MS Gothic", 0, 0, 0, 0, 0},
    {"synthetic bold italic, underlined", "Bold 456 太字", nullptr, false, "MS Gothic", 0, 1, 1, 1,
     0},
    // ー and 、 are drawn in the font's vertical forms, which its character map does not name.
    {"vertical", "センター、ビル", nullptr, false, "@MS Gothic", 0, 0, 0, 0, 2700},
    {"turned a quarter", "Turned 90 degrees", nullptr, false, "DejaVu Sans", 0, 0, 0, 0, 900},
    {"character extra", "Spaced 789", nullptr, false, "MS Gothic", 40, 0, 0, 0, 0},
};
constexpr int kPages = sizeof kLines / sizeof kLines[0];

void drawLine(HDC dc, const Line &l) {
  // Vertical and turned lines start further in, so that they stay on the page.
  const int top = l.escapement ? 1500 : 300, left = l.escapement ? 1000 : 100;
  if (l.ansi)
    overlaytext(dc, top, left, l.text, 0, 0, 0, l.face, 100, 0, l.charExtra, l.bold, l.italic,
                l.underline, 0, l.escapement, l.escapement);
  else
    overlaytextu(dc, top, left, l.text, 0, 0, 0, l.face, 100, 0, l.charExtra, l.bold, l.italic,
                 l.underline, 0, l.escapement, l.escapement);
}

std::string withoutBlanks(const std::string &text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
  return out;
}

void expectEveryLineAsDrawn(const std::string &pdf) {
  // pdftotext ends each page with a form feed.
  std::istringstream pages(testing_support::commandOutput("pdftotext '" + pdf + "' -"));
  for (const Line &l : kLines) {
    std::string page;
    std::getline(pages, page, '\f');
    EXPECT_EQ(withoutBlanks(page), withoutBlanks(l.expected ? l.expected : l.text)) << l.what;
  }
  std::string rest;
  EXPECT_FALSE(std::getline(pages, rest, '\f') && !withoutBlanks(rest).empty()) << rest;
}

void drawLineOfPage(HDC dc, int page) { drawLine(dc, kLines[page - 1]); }

TEST_F(PrintJobTest, PrintedTextReadsBackAsDrawn) {
  const std::string pdf = testing_support::outputPath("text-printed.pdf");
  std::remove(pdf.c_str());
  QPL_TEST_PRINTER options{};
  options.outputFile = pdf.c_str();
  addPrinter("Filed", options);
  ASSERT_TRUE(testing_support::printPages("Filed", "text", kPages, drawLineOfPage));
  expectEveryLineAsDrawn(pdf);
}

TEST(RecordedDocument, TextReadsBackAsDrawn) {
  const std::string pdf = testing_support::outputPath("text-recorded.pdf");
  ASSERT_TRUE(testing_support::writeDocument(testing_support::DocumentPages::recorded, pdf,
                                             "text", kPages, drawLineOfPage));
  expectEveryLineAsDrawn(pdf);
}

TEST(DirectDocument, TextReadsBackAsDrawn) {
  const std::string pdf = testing_support::outputPath("text-direct.pdf");
  ASSERT_TRUE(testing_support::writeDocument(testing_support::DocumentPages::direct, pdf, "text",
                                             kPages, drawLineOfPage));
  expectEveryLineAsDrawn(pdf);
}

}  // namespace
