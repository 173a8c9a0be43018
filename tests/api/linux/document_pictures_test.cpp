// SPDX-License-Identifier: MIT
// A PDF, printed or made of recorded pages, holds each distinct picture once however often it
// is placed, and keeps pictures that differ apart: every page still reads back (pdftotext for
// its text, zbarimg for its barcode) as drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "printjob_fixture.h"
#include "quorvel.h"
#include "quorvel_platform.h"
#include "test_files.h"
#include "linux/tool_run.h"

namespace {

using printjob_testing::PrintJobTest;

std::string run(const std::string &command) { return testing_support::commandOutput(command); }

struct ImageUse {
  int page;
  std::string object;  // the image's object number in the file
};

// pdfimages -list: one line per placement, with the object that holds the image.
std::vector<ImageUse> imageUses(const std::string &pdf) {
  std::istringstream in(run("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::vector<ImageUse> uses;
  std::string line;
  for (int header = 0; header < 2 && std::getline(in, line); ++header) {
  }
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (f.size() >= 11) uses.push_back({std::stoi(f[0]), f[10]});
  }
  return uses;
}

// Twelve EAN-13 data digits that differ from page to page in three ways only.
std::string digitsOfPage(int page) { return "49012345678" + std::to_string(page % 3); }

std::vector<unsigned char> ean13Picture(const std::string &digits) {
  std::vector<unsigned char> picture(
      static_cast<size_t>(barcode02(digits.c_str(), 2, 60, 5, nullptr, 0)));
  barcode02(digits.c_str(), 2, 60, 5, picture.data(), static_cast<int>(picture.size()));
  return picture;
}

// Each page: the same customer barcode twice, the page's EAN-13 symbol and a line of text.
void drawPage(HDC dc, int page) {
  std::vector<unsigned char> customer(1070);
  ASSERT_EQ(yubar02("2630023-3-1-1", customer.data(), 1070), 0);
  overlaybmp02(dc, 100, 100, 140, 600, customer.data(), 1070);
  overlaybmp02(dc, 160, 100, 200, 600, customer.data(), 1070);
  const std::vector<unsigned char> ean13 = ean13Picture(digitsOfPage(page));
  overlaybmp02(dc, 300, 100, 500, 700, ean13.data(), static_cast<int>(ean13.size()));
  const std::string text = "Page " + std::to_string(page) + " of the pictures";
  overlaytextu(dc, 800, 100, text.c_str(), 0, 0, 0, "MS Gothic", 120, 0, 0, 0, 0, 0, 0, 0, 0);
}

constexpr int kPages = 12;

void expectEachPictureOnceAndEveryPageAsDrawn(const std::string &pdf) {
  const std::vector<ImageUse> uses = imageUses(pdf);
  ASSERT_EQ(uses.size(), 3u * kPages) << "every placement is listed";
  std::set<std::string> objects;
  std::map<int, std::set<std::string>> objectsOfPage;
  for (const ImageUse &use : uses) {
    objects.insert(use.object);
    objectsOfPage[use.page].insert(use.object);
  }
  EXPECT_EQ(objects.size(), 4u) << "the customer barcode and three EAN-13 symbols";
  for (const auto &page : objectsOfPage)
    EXPECT_EQ(page.second.size(), 2u) << "page " << page.first << ": the customer barcode once";

  // pdftotext ends each page with a form feed.
  std::istringstream pages(run("pdftotext '" + pdf + "' -"));
  for (int page = 1; page <= kPages; ++page) {
    std::string text;
    std::getline(pages, text, '\f');
    const std::string p = std::to_string(page);
    EXPECT_NE(text.find("Page " + p + " of the pictures"), std::string::npos)
        << "the text of page " << page << " is selectable: " << text;
    // The EAN-13 symbol's part of the page (25 to 55 mm down, 5 to 75 mm across) at 150 dpi.
    const std::string png = pdf.substr(0, pdf.size() - 4) + "-page";
    run("pdftoppm -r 150 -png -f " + p + " -l " + p + " -x 30 -y 148 -W 413 -H 177 -singlefile '" +
        pdf + "' '" + png + "'");
    const std::string read =
        run("zbarimg -q --raw -Sdisable -Sean13.enable '" + png + ".png' 2>/dev/null");
    const std::string digits = digitsOfPage(page);
    unsigned char picture[6206];
    const int check = barcode02(digits.c_str(), 2, 60, 5, picture, sizeof picture);
    EXPECT_EQ(read, digits + std::to_string(check) + "\n") << "page " << page;
  }
}

TEST_F(PrintJobTest, PrintedDocumentEmbedsEachDistinctPictureOnce) {
  const std::string pdf = testing_support::outputPath("pictures-printed.pdf");
  std::remove(pdf.c_str());
  QPL_TEST_PRINTER options{};
  options.outputFile = pdf.c_str();
  addPrinter("Filed", options);
  HDC dc = createdc01("Filed", DMPAPER_A4, 0, 0, 0);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(startdoc01(dc, "pictures"), 0);
  for (int page = 1; page <= kPages; ++page) {
    ASSERT_EQ(StartPage(dc), 1);
    drawPage(dc, page);
    ASSERT_EQ(EndPage(dc), 1);
  }
  ASSERT_EQ(EndDoc(dc), 1);
  DeleteDC(dc);
  expectEachPictureOnceAndEveryPageAsDrawn(pdf);
}

BOOL appendToFile(void *file, const unsigned char *data, size_t length) {
  return std::fwrite(data, 1, length, static_cast<FILE *>(file)) == length;
}

TEST(RecordedDocument, EmbedsEachDistinctPictureOnce) {
  const std::string pdf = testing_support::outputPath("pictures-recorded.pdf");
  FILE *file = std::fopen(pdf.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  QPL_DOCUMENT *document = OpenPdfDocument(appendToFile, file, "pictures", nullptr);
  ASSERT_NE(document, nullptr);
  for (int page = 1; page <= kPages; ++page) {
    HDC dc = CreateRecordedPageDC(2100, 2970, 300, 300);
    ASSERT_NE(dc, nullptr);
    drawPage(dc, page);
    EXPECT_TRUE(AddDocumentPage(document, dc));
    DeleteDC(dc);
  }
  EXPECT_TRUE(CloseDocument(document));
  std::fclose(file);
  expectEachPictureOnceAndEveryPageAsDrawn(pdf);
}

}  // namespace
