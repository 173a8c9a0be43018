// SPDX-License-Identifier: MIT
// Where a mailing's pages go: one PDF file, one PNG file a page, or one print job.  Pages come
// in chunks of consecutive pages; each chunk is drawn on one of several drawing threads
// (drawChunk), and what it gives is handed to the sink in chunk order on one thread
// (takeInOrder).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layouts.h"
#include "page_drawing.h"

namespace mailing {

// What drawing a chunk leaves for the writing thread.
struct DrawnChunk {
  long long index = 0;
  std::string bytes;  // a PDF document of the chunk's pages, for the PDF sink
};

class PageSink {
 public:
  virtual ~PageSink() = default;
  // How many chunks may be drawn at once, and how many pages a chunk holds.
  virtual int maxThreads() const = 0;
  virtual int pagesPerChunk() const = 0;
  virtual bool open(std::string &error) = 0;
  // On a drawing thread.
  virtual bool drawChunk(const std::vector<PageJob> &pages, const std::string &templateFolder,
                         DrawnChunk &drawn, std::string &error) = 0;
  // On the writing thread, in chunk order.
  virtual bool takeInOrder(DrawnChunk &drawn, std::string &error) = 0;
  // After the last chunk; false when the output is incomplete.
  virtual bool close(std::string &error) = 0;
  // After a failure: removes what was written, so that no partial output is left.
  virtual void abandon() = 0;
};

// A PDF file ("-": standard output).  creationDate "YYYY-MM-DDThh:mm:ssZ", or "" for none.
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

// The library calls of every page as text ("-": standard output): a "sheet" line with the
// sheet's size and paper code, then for each page a "page N" line and its calls as render
// script lines, positions on the sheet, ANSI strings as the bytes to pass (\xNN escapes).
// A program of its own can replay it with the exports on any device context.
std::unique_ptr<PageSink> makeCallsSink(const std::string &path, const Layout &layout,
                                        const std::string &heading);

// One print job on a printer ("" is the default printer), sheets of the layout's paper.
std::unique_ptr<PageSink> makePrinterSink(const std::string &printer, const Layout &layout,
                                          const std::string &documentName);

}  // namespace mailing
