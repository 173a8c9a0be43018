// SPDX-License-Identifier: MIT
// The joiner's cross-reference table: in a joined document of thousands of objects (more
// than its entries' buffer holds, so that they pass through the temporary file) every
// entry points at its object, and the document is the same when no temporary file can be
// made and the entries stay in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf_join.h"
#include "quorvel.h"
#include "quorvel_platform.h"

namespace {

constexpr int kDocuments = 6;
constexpr int kPagesPerDocument = 12;
constexpr int kPicturesPerPage = 24;

BOOL keep(void *context, const unsigned char *data, size_t length) {
  static_cast<std::string *>(context)->append(reinterpret_cast<const char *>(data), length);
  return TRUE;
}

// A document of its own pages: every picture a different customer barcode, so that each is
// an object of its own (two, with its length).
std::string chunkDocument(int document) {
  std::string bytes;
  QPL_DOCUMENT *pdf = OpenPdfDocument(keep, &bytes, nullptr, nullptr);
  std::vector<unsigned char> picture(1070);
  for (int page = 0; page < kPagesPerDocument; ++page) {
    HDC dc = BeginDocumentPage(pdf, 2100, 2970, 300, 300);
    for (int i = 0; i < kPicturesPerPage; ++i) {
      const int n = (document * kPagesPerDocument + page) * kPicturesPerPage + i;
      const std::string data = "2630023-" + std::to_string(n / 100 + 1) + "-" + std::to_string(n % 100 + 1);
      EXPECT_EQ(yubar02(data.c_str(), picture.data(), 1070), 0) << data;
      overlaybmp02(dc, 100 + i * 100, 100, 167, 777, picture.data(), 1070);
    }
    EXPECT_TRUE(EndDocumentPage(pdf, dc));
  }
  EXPECT_TRUE(CloseDocument(pdf));
  return bytes;
}

std::string joined(const std::vector<std::string> &documents) {
  std::string out;
  mailing::PdfJoiner joiner(
      [&](const unsigned char *data, size_t length) {
        out.append(reinterpret_cast<const char *>(data), length);
        return true;
      },
      "joined", "");
  std::string error;
  for (const std::string &d : documents) EXPECT_TRUE(joiner.append(d, error)) << error;
  EXPECT_TRUE(joiner.finish(error)) << error;
  EXPECT_EQ(joiner.pages(), kDocuments * kPagesPerDocument);
  return out;
}

TEST(PdfJoin, EveryCrossReferenceEntryOfALongDocumentPointsAtItsObject) {
  std::vector<std::string> documents;
  for (int d = 0; d < kDocuments; ++d) documents.push_back(chunkDocument(d));
  const std::string pdf = joined(documents);

  const size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  const size_t xref = std::strtoull(pdf.c_str() + startxref + 10, nullptr, 10);
  ASSERT_EQ(pdf.compare(xref, 7, "xref\n0 "), 0);
  char *end = nullptr;
  const long count = std::strtol(pdf.c_str() + xref + 7, &end, 10);
  const size_t entries = static_cast<size_t>(end - pdf.c_str()) + 1;
  ASSERT_GT(count, 2 * kDocuments * kPagesPerDocument * kPicturesPerPage)
      << "an image and its length for each picture";
  ASSERT_GT(count * 20, 1 << 16) << "more entries than the buffer holds";
  ASSERT_EQ(pdf.compare(entries, 20, "0000000000 65535 f \n"), 0);
  for (long n = 1; n < count; ++n) {
    const std::string entry = pdf.substr(entries + static_cast<size_t>(n) * 20, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n") << "entry " << n;
    const size_t at = std::strtoull(entry.c_str(), nullptr, 10);
    const std::string head = std::to_string(n) + " 0 obj\n";
    ASSERT_EQ(pdf.compare(at, head.size(), head), 0) << "object " << n << " at " << at;
  }
  EXPECT_EQ(pdf.compare(entries + static_cast<size_t>(count) * 20, 8, "trailer\n"), 0);
  EXPECT_NE(pdf.find("/Size " + std::to_string(count) + "\n"), std::string::npos);

  // With nowhere to put a temporary file the entries stay in memory: the same bytes.
  const char *saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent/quorvel-no-such-folder", 1);
  const std::string inMemory = joined(documents);
  if (saved) setenv("TMPDIR", previous.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_TRUE(inMemory == pdf);
}

}  // namespace
