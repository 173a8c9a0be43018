// SPDX-License-Identifier: MIT
// A PDF, printed, made of recorded pages or drawn straight into a document, holds each
// distinct picture once however often it is placed, and keeps pictures that differ apart:
// every page still reads back (pdftotext for its text, zbarimg for its barcode) as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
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
  ASSERT_TRUE(testing_support::printPages("Filed", "pictures", kPages, drawPage));
  expectEachPictureOnceAndEveryPageAsDrawn(pdf);
}

using testing_support::appendToFile;

TEST(RecordedDocument, EmbedsEachDistinctPictureOnce) {
  const std::string pdf = testing_support::outputPath("pictures-recorded.pdf");
  ASSERT_TRUE(testing_support::writeDocument(testing_support::DocumentPages::recorded, pdf,
                                             "pictures", kPages, drawPage));
  expectEachPictureOnceAndEveryPageAsDrawn(pdf);
}

// Pages drawn straight into the document: the same evidence, and the same pixels as the
// recorded pages give when both files are rendered.
TEST(DirectDocument, EmbedsEachDistinctPictureOnceAndDrawsAsRecordedPages) {
  const std::string pdf = testing_support::outputPath("pictures-direct.pdf");
  const std::string recorded = testing_support::outputPath("pictures-direct-recorded.pdf");
  FILE *file = std::fopen(pdf.c_str(), "wb");
  FILE *recordedFile = std::fopen(recorded.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(recordedFile, nullptr);
  QPL_DOCUMENT *document = OpenPdfDocument(appendToFile, file, "pictures", nullptr);
  QPL_DOCUMENT *recordedDocument = OpenPdfDocument(appendToFile, recordedFile, "pictures", nullptr);
  ASSERT_NE(document, nullptr);
  ASSERT_NE(recordedDocument, nullptr);
  for (int page = 1; page <= kPages; ++page) {
    HDC dc = BeginDocumentPage(document, 2100, 2970, 300, 300);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
    drawPage(dc, page);
    EXPECT_TRUE(EndDocumentPage(document, dc));
    HDC recordedDc = CreateRecordedPageDC(2100, 2970, 300, 300);
    drawPage(recordedDc, page);
    EXPECT_TRUE(AddDocumentPage(recordedDocument, recordedDc));
    DeleteDC(recordedDc);
  }
  EXPECT_TRUE(CloseDocument(document));
  EXPECT_TRUE(CloseDocument(recordedDocument));
  std::fclose(file);
  std::fclose(recordedFile);
  expectEachPictureOnceAndEveryPageAsDrawn(pdf);
  EXPECT_EQ(run("pdfinfo '" + pdf + "' | grep -E '^(Pages|Page size):'"),
            run("pdfinfo '" + recorded + "' | grep -E '^(Pages|Page size):'"));
  for (const char *page : {"1", "7"}) {
    const std::string a = pdf + "-" + page, b = recorded + "-" + page;
    run(std::string("pdftoppm -r 100 -gray -f ") + page + " -l " + page + " -singlefile '" + pdf +
        "' '" + a + "'");
    run(std::string("pdftoppm -r 100 -gray -f ") + page + " -l " + page + " -singlefile '" +
        recorded + "' '" + b + "'");
    const std::vector<unsigned char> direct = testing_support::readFile(a + ".pgm");
    const std::vector<unsigned char> replayed = testing_support::readFile(b + ".pgm");
    ASSERT_GT(direct.size(), 100000u) << "page " << page << " rendered";
    ASSERT_EQ(direct.size(), replayed.size()) << "page " << page;
    // Positions in a direct page are kept to 1/256 point, a recorded page's to 1/256 pixel:
    // the renderer may shade a glyph's edge pixels a little differently, nothing more.
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
      const int d = std::abs(int(direct[i]) - int(replayed[i]));
      if (d) ++differing;
      largest = std::max(largest, d);
    }
    EXPECT_LT(differing, direct.size() / 2000) << "page " << page;
    EXPECT_LE(largest, 64) << "page " << page;
  }
}

// One page is open at a time and only its own document ends it; a page deleted before it
// was ended leaves the document spoilt rather than quietly short of a page.
TEST(DirectDocument, PagesOpenOneAtATimeAndALostPageFailsTheDocument) {
  std::string bytes;
  auto keep = [](void *context, const unsigned char *data, size_t length) -> BOOL {
    static_cast<std::string *>(context)->append(reinterpret_cast<const char *>(data), length);
    return TRUE;
  };
  QPL_DOCUMENT *document = OpenPdfDocument(keep, &bytes, nullptr, nullptr);
  QPL_DOCUMENT *other = OpenPdfDocument(keep, &bytes, nullptr, nullptr);
  ASSERT_NE(document, nullptr);
  ASSERT_NE(other, nullptr);
  struct BadSize {
    int width, height, dpiX, dpiY;
  };
  for (const BadSize &bad : {BadSize{0, 2970, 300, 300}, BadSize{2100, -1, 300, 300},
                             BadSize{2100, 2970, 0, 300}, BadSize{2100, 2970, 300, -300},
                             BadSize{2100000, 2970, 1200000, 300}})
    EXPECT_EQ(BeginDocumentPage(document, bad.width, bad.height, bad.dpiX, bad.dpiY), nullptr)
        << bad.width << " x " << bad.height << " at " << bad.dpiX << " x " << bad.dpiY;
  EXPECT_EQ(BeginDocumentPage(nullptr, 2100, 2970, 300, 300), nullptr);

  HDC page = BeginDocumentPage(document, 2100, 2970, 300, 300);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(BeginDocumentPage(document, 2100, 2970, 300, 300), nullptr) << "one page at a time";
  EXPECT_FALSE(EndDocumentPage(other, page)) << "another document's page";
  HDC recorded = CreateRecordedPageDC(2100, 2970, 300, 300);
  EXPECT_FALSE(EndDocumentPage(document, recorded)) << "a recorded page";
  DeleteDC(recorded);
  EXPECT_TRUE(EndDocumentPage(document, page));
  EXPECT_FALSE(EndDocumentPage(document, page)) << "ended twice";
  EXPECT_TRUE(CloseDocument(document));
  EXPECT_NE(bytes.find("/Count 1"), std::string::npos);

  HDC lost = BeginDocumentPage(other, 1000, 1480, 300, 300);
  ASSERT_NE(lost, nullptr);
  EXPECT_TRUE(DeleteDC(lost));
  EXPECT_EQ(BeginDocumentPage(other, 1000, 1480, 300, 300), nullptr) << "the document is spoilt";
  EXPECT_FALSE(CloseDocument(other));

  QPL_DOCUMENT *open = OpenPdfDocument(keep, &bytes, nullptr, nullptr);
  ASSERT_NE(BeginDocumentPage(open, 1000, 1480, 300, 300), nullptr);
  EXPECT_FALSE(CloseDocument(open)) << "closed with a page still open";
}

}  // namespace
