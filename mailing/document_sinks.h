// SPDX-License-Identifier: MIT
// Where a mailing's pages go: one PDF file, one PNG file a page, or one print job.  Pages
// are drawn on drawing threads (startPage, finishDrawing) and then handed to the sink in
// page order on one thread (takeInOrder).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "layouts.h"
#include "quorvel.h"
#include "quorvel_platform.h"

namespace mailing {

class PageSink {
 public:
  virtual ~PageSink() = default;
  // How many pages may be drawn at once.
  virtual int maxThreads() const = 0;
  virtual bool open(std::string &error) = 0;
  // On a drawing thread: the device context to draw the page on.
  virtual HDC startPage(long long page, std::string &error) = 0;
  // On the drawing thread once the page is drawn.
  virtual bool finishDrawing(long long page, HDC hdc, std::string &error) = 0;
  // On the writing thread, in page order, with what finishDrawing left.
  virtual bool takeInOrder(long long page, HDC hdc, std::string &error) = 0;
  // Releases a page that finishDrawing left but that will not be taken (after a failure).
  virtual void discard(HDC hdc) = 0;
  // After the last page; false when the output is incomplete.
  virtual bool close(std::string &error) = 0;
  // After a failure: removes what was written, so that no partial output is left.
  virtual void abandon() = 0;
};

// A PDF file ("-": standard output).  creationDate as OpenPdfDocument takes it, or "".
std::unique_ptr<PageSink> makePdfSink(const std::string &path, const Layout &layout,
                                      const std::string &title, const std::string &creationDate);

// PNG files named by a pattern holding one %d conversion (such as page-%04d.png), or "-"
// for one page on standard output.
std::unique_ptr<PageSink> makePngSink(const std::string &pattern, const Layout &layout, int dpi);

// Whether a PNG name pattern holds exactly one integer conversion (%d, %04d, ...) and
// otherwise only %% escapes; the reason when it does not.
bool pngPatternUsable(const std::string &pattern, std::string &reason);
// The file name of a page under a usable pattern.
std::string pngFileName(const std::string &pattern, long long page);

// One print job on a printer ("" is the default printer), sheets of the layout's paper.
std::unique_ptr<PageSink> makePrinterSink(const std::string &printer, const Layout &layout,
                                          const std::string &documentName);

}  // namespace mailing
