// SPDX-License-Identifier: MIT
// The ways the Linux layer writes a PDF, for tests that check what any of them holds: a print
// job to a test printer that files its document, a document of recorded pages, and a
// document whose pages are drawn straight into it.  Each draws `pages` A4 pages at 300 dpi
// (printed ones at the printer's resolution) with draw(dc, page), pages counted from 1.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "quorvel.h"
#include "quorvel_platform.h"

namespace testing_support {

using DrawPage = std::function<void(HDC, int)>;

// A job of the named printer, which must write its documents to the file the test reads.
inline ::testing::AssertionResult printPages(const char *printer, const char *title, int pages,
                                             const DrawPage &draw) {
  HDC dc = createdc01(printer, DMPAPER_A4, 0, 0, 0);
  if (!dc) return ::testing::AssertionFailure() << "no device context for " << printer;
  bool ok = startdoc01(dc, title) > 0;
  for (int page = 1; ok && page <= pages; ++page) {
    ok = StartPage(dc) == 1;
    if (ok) draw(dc, page);
    ok = ok && EndPage(dc) == 1;
  }
  ok = ok && EndDoc(dc) == 1;
  DeleteDC(dc);
  return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the job failed";
}

inline BOOL appendToFile(void *file, const unsigned char *data, size_t length) {
  return std::fwrite(data, 1, length, static_cast<FILE *>(file)) == length;
}

enum class DocumentPages { recorded, direct };

// A document written to the file `pdf`, its pages recorded and added, or drawn into it.
inline ::testing::AssertionResult writeDocument(DocumentPages kind, const std::string &pdf,
                                                const char *title, int pages,
                                                const DrawPage &draw) {
  FILE *file = std::fopen(pdf.c_str(), "wb");
  if (!file) return ::testing::AssertionFailure() << "cannot write " << pdf;
  QPL_DOCUMENT *document = OpenPdfDocument(appendToFile, file, title, nullptr);
  bool ok = document != nullptr;
  for (int page = 1; ok && page <= pages; ++page) {
    if (kind == DocumentPages::recorded) {
      HDC dc = CreateRecordedPageDC(2100, 2970, 300, 300);
      if (dc) draw(dc, page);
      ok = dc && AddDocumentPage(document, dc);
      DeleteDC(dc);
    } else {
      HDC dc = BeginDocumentPage(document, 2100, 2970, 300, 300);
      if (dc) draw(dc, page);
      ok = dc && EndDocumentPage(document, dc);
    }
  }
  ok = document && CloseDocument(document) && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok ? ::testing::AssertionSuccess()
            : ::testing::AssertionFailure() << "the document " << pdf << " was not written";
}

}  // namespace testing_support
