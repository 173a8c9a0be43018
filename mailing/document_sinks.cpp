// SPDX-License-Identifier: MIT
#include "document_sinks.h"
#include "output_file.h"
#include "pdf_join.h"
#include "quorvel_platform.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace mailing {
namespace {


// Bytes to an output file through a buffer of its own, so that a failed write (a full disc)
// is known at the call that meets it, not lost in a stream's buffer.
class FileWriter {
 public:
  bool open(const std::string &path) { return file_.open(path); }

  // Keeps the bytes in order: what is buffered goes out before a piece that no longer fits beside
  // it. With 60000 bytes held and 10000 arriving, the sum passes 65536, so the 60000 are written
  // and the 10000 buffered. After one failure every later call returns false.
  bool write(const unsigned char *data, size_t length) {
    if (failed_) return false;
    if (buffer_.size() + length > kBuffer && !flush()) return false;
    // The buffer is empty here, since a piece this long next to even one held byte passes kBuffer
    // and was flushed above. Writing it directly therefore cannot overtake earlier bytes.
    if (length >= kBuffer) return writeAll(data, length);
    buffer_.insert(buffer_.end(), data, data + length);
    return true;
  }

  // Ends the file: the last buffered bytes go out first, and the file is committed only if every
  // write succeeded. An earlier failed write is reported here too, because writeAll() returns
  // false once failed_ is set, even for an empty buffer.
  bool close() {
    if (!flush()) {
      file_.abandon();
      // Abandoning the file may change errno, so the cause of the failed write is put back for the
      // caller's message.
      errno = savedErrno_;
      return false;
    }
    return file_.commit();
  }

  void abandon() { file_.abandon(); }

 private:
  static constexpr size_t kBuffer = 1 << 16;

  bool flush() {
    const bool ok = writeAll(buffer_.data(), buffer_.size());
    // Cleared after a failure as well; failed_ already stops any later write, so the lost bytes
    // cannot leave a gap in the middle of the file.
    buffer_.clear();
    return ok;
  }

  // write() may take fewer bytes than asked, so the loop moves on by what was taken until nothing
  // is left.
  bool writeAll(const unsigned char *data, size_t length) {
    while (length > 0 && !failed_) {
      const ssize_t n = ::write(file_.descriptor(), data, length);
      // A signal came before any byte was written; the same bytes are tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        savedErrno_ = errno;
        break;
      }
      data += n;
      length -= static_cast<size_t>(n);
    }
    return !failed_;
  }

  OutputFile file_;
  bool failed_ = false;
  int savedErrno_ = 0;
  std::vector<unsigned char> buffer_;
};

// Each chunk of pages becomes a PDF document of its own, in memory, drawn on its thread; the
// writer joins the chunks page after page into the file.  Chunks always hold the same pages
// however many threads draw them, so the file's bytes do not depend on the number of threads.
class PdfSink : public PageSink {
 public:
  PdfSink(std::string path, Layout layout, std::string title, std::string creationDate)
      : path_(std::move(path)), layout_(std::move(layout)), title_(std::move(title)),
        creationDate_(std::move(creationDate)) {}

  // Drawing threads share nothing that changes: each chunk has its own document and bytes, and the
  // joiner is used outside drawChunk(). The sink therefore sets no limit of its own.
  int maxThreads() const override { return INT_MAX; }
  int pagesPerChunk() const override { return kPagesPerChunk; }

  bool open(std::string &error) override {
    if (!file_.open(path_)) {
      error = "cannot write " + shown() + ": " + std::strerror(errno);
      return false;
    }
    // The joiner sends its output through file_, so the file is opened first. The callback holds
    // this, so the sink must stay at its address while the joiner lives.
    joiner_.reset(new PdfJoiner(
        [this](const unsigned char *data, size_t length) { return file_.write(data, length); },
        title_, creationDate_));
    return true;
  }

  bool drawChunk(const std::vector<PageJob> &pages, const std::string &templateFolder,
                 DrawnChunk &drawn, std::string &error) override {
    // The document writes into drawn.bytes through appendBytes, so drawn must stay in place until
    // CloseDocument() returns.
    QPL_DOCUMENT *document = OpenPdfDocument(appendBytes, &drawn.bytes, nullptr, nullptr);
    if (!document) {
      error = "cannot start a PDF document";
      return false;
    }
    bool ok = true;
    for (const PageJob &job : pages) {
      HDC page = BeginDocumentPage(document, layout_.sheetWidth, layout_.sheetHeight, kPageDpi,
                                   kPageDpi);
      if (!page) {
        error = "cannot make a page";
        ok = false;
        break;
      }
      ok = drawPage(page, job, templateFolder, error);
      if (!ok) {
        // A page that failed is not handed to EndDocumentPage(), so its device context is deleted
        // here.
        DeleteDC(page);
        break;
      }
      if (!EndDocumentPage(document, page)) {
        error = "cannot add page " + std::to_string(job.page) + " to the document";
        ok = false;
        break;
      }
    }
    // The document is closed after a failed page too. Its own failure is reported only when the
    // pages went well, so that the first error is the one kept.
    if (!CloseDocument(document) && ok) {
      error = "cannot finish the pages from " + std::to_string(pages.front().page);
      ok = false;
    }
    return ok;
  }

  bool takeInOrder(DrawnChunk &drawn, std::string &error) override {
    const bool appended = joiner_->append(drawn.bytes, error);
    // Swapping with an empty string gives the memory back at once; clear() could keep the
    // capacity, and a long mailing has many chunks.
    std::string().swap(drawn.bytes);
    // The joiner may fail without a message of its own, for example when the file's write returned
    // false.
    if (!appended && error.empty()) error = "cannot write " + shown();
    if (!appended) error += " (" + shown() + ")";
    return appended;
  }

  // The joiner's last bytes must be in the file before it is closed, so a failed finish() skips
  // the close and abandons the file instead.
  bool close(std::string &error) override {
    const bool finished = joiner_->finish(error);
    const bool closed = finished && file_.close();
    if (finished && !closed)
      error = "cannot finish " + shown() + (errno ? std::string(": ") + std::strerror(errno) : "");
    if (!finished) file_.abandon();
    return finished && closed;
  }

  void abandon() override { file_.abandon(); }

 private:
  // Pages are vectors; their device pixels only set how finely positions in tenths of a
  // millimetre are turned into page coordinates.
  static constexpr int kPageDpi = 1200;
  static constexpr int kPagesPerChunk = 16;

  // The library's callback takes a plain function, so this is static and the chunk's string comes
  // in as the context.
  static BOOL appendBytes(void *context, const unsigned char *data, size_t length) {
    static_cast<std::string *>(context)->append(reinterpret_cast<const char *>(data), length);
    return TRUE;
  }
  std::string shown() const { return path_ == "-" ? "standard output" : path_; }

  std::string path_;
  Layout layout_;
  std::string title_, creationDate_;
  // Declared before joiner_, whose callback writes to it: members are destroyed in reverse order,
  // so the joiner goes first.
  FileWriter file_;
  std::unique_ptr<PdfJoiner> joiner_;
};

// Writes each page to its file straight from the drawing thread, so takeInOrder() and close() have
// nothing left to do. The pages written are remembered for abandon().
class PngSink : public PageSink {
 public:
  PngSink(std::string pattern, Layout layout, int dpi)
      : pattern_(std::move(pattern)), layout_(std::move(layout)), dpi_(dpi) {}

  int maxThreads() const override { return INT_MAX; }
  int pagesPerChunk() const override { return 1; }
  bool open(std::string &) override { return true; }

  bool drawChunk(const std::vector<PageJob> &pages, const std::string &templateFolder,
                 DrawnChunk &, std::string &error) override {
    // There are 254 tenths of a millimetre in an inch. A postcard of 1000 x 1480 at 300 dpi gives
    // 1181.1 x 1748.03, rounded to 1181 x 1748 pixels. The product is taken as a double so that it
    // cannot overflow an int.
    const int width = static_cast<int>(std::lround(layout_.sheetWidth * static_cast<double>(dpi_) / 254));
    const int height = static_cast<int>(std::lround(layout_.sheetHeight * static_cast<double>(dpi_) / 254));
    for (const PageJob &job : pages) {
      HDC page = CreatePageDC(width, height, dpi_, dpi_);
      if (!page) {
        error = "cannot make a page of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
      }
      const std::string file = pattern_ == "-" ? "/dev/stdout" : pngFileName(pattern_, job.page);
      bool ok = drawPage(page, job, templateFolder, error);
      if (ok) {
        ok = SavePagePNG(page, file.c_str());
        if (!ok) error = "cannot write " + (pattern_ == "-" ? std::string("the page to standard output") : file);
        // Taken after the page is saved, so that threads do not wait for one another's file
        // writing.
        std::lock_guard<std::mutex> lock(mutex_);
        if (ok) written_.push_back(job.page);
      }
      // Reached on success and on failure alike, so the page is freed before either way out.
      DeleteDC(page);
      if (!ok) return false;
    }
    return true;
  }

  bool takeInOrder(DrawnChunk &, std::string &) override { return true; }
  bool close(std::string &) override { return true; }

  // May be called again without effect, since the list of pages is emptied at the end.
  void abandon() override {
    // Bytes sent to standard output cannot be taken back.
    if (pattern_ == "-") return;
    // Only the regular files that this run wrote; a device or pipe named by the pattern stays.
    std::lock_guard<std::mutex> lock(mutex_);
    for (long long page : written_) {
      const std::string file = pngFileName(pattern_, page);
      struct stat info;
      if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(file.c_str());
    }
    written_.clear();
  }

 private:
  std::string pattern_;
  Layout layout_;
  int dpi_;
  // Guards written_, which several drawing threads add to.
  std::mutex mutex_;
  std::vector<long long> written_;
};

// Writes the calls as text instead of drawing them. Threads build the text of their chunks in
// memory, and takeInOrder() alone puts it in the file, so pages stay in order.
class CallsSink : public PageSink {
 public:
  CallsSink(std::string path, Layout layout, std::string heading)
      : path_(std::move(path)), layout_(std::move(layout)), heading_(std::move(heading)) {}

  int maxThreads() const override { return INT_MAX; }
  int pagesPerChunk() const override { return 16; }

  bool open(std::string &error) override {
    if (!file_.open(path_)) {
      error = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    const std::string head = "# " + heading_ + "\nsheet " + std::to_string(layout_.sheetWidth) +
                             "x" + std::to_string(layout_.sheetHeight) + " paper " +
                             std::to_string(layout_.paperCode) + "\n";
    // Written before any chunk is taken, so the heading and the sheet line come ahead of the first
    // page.
    return write(head, error);
  }

  bool drawChunk(const std::vector<PageJob> &pages, const std::string &, DrawnChunk &drawn,
                 std::string &) override {
    for (const PageJob &job : pages) {
      drawn.bytes += "page " + std::to_string(job.page) + "\n";
      for (const PlacedPiece &placed : job.pieces) {
        for (const PieceCall &call : placed.piece.calls) {
          const render::FunctionInfo &function = *call.source->function;
          // Holds one number for each argument, already moved to the piece's place on the sheet.
          // For a string argument the number is passed over and the text is used.
          const std::vector<int> n = placedNumbers(call, placed.placement);
          drawn.bytes += function.name;
          for (size_t i = 0; i < n.size(); ++i) {
            drawn.bytes += ' ';
            if (function.kinds[i] == render::ArgKind::Integer) drawn.bytes += std::to_string(n[i]);
            else drawn.bytes += quoted(call.string(i), render::isAnsiArgument(function, i));
          }
          drawn.bytes += '\n';
        }
      }
    }
    return true;
  }

  bool takeInOrder(DrawnChunk &drawn, std::string &error) override {
    const bool ok = write(drawn.bytes, error);
    std::string().swap(drawn.bytes);
    return ok;
  }

  bool close(std::string &error) override {
    if (file_.close()) return true;
    error = "cannot finish " + path_ + ": " + std::strerror(errno);
    return false;
  }

  void abandon() override { file_.abandon(); }

 private:
  // A render script string: UTF-8 as it is, ANSI bytes above 0x7F as \xNN.
  static std::string quoted(const std::string &text, bool ansi) {
    std::string out = "\"";
    for (char c : text) {
      // A plain char may be signed, and bytes from 0x80 up would then be negative and fail the
      // comparisons below.
      const unsigned char u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        // The tests above come first because newline and tab are also below 0x20 and would
        // otherwise be written as hex.
        out += "\\t";
      } else if (u < 0x20 || u == 0x7F || (ansi && u >= 0x80)) {
        // Four characters and the terminator, such as \x8A for the byte 0x8A. In a UTF-8 string
        // that byte is part of a character and is copied as it is.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        out += hex;
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

  bool write(const std::string &text, std::string &error) {
    if (file_.write(reinterpret_cast<const unsigned char *>(text.data()), text.size())) return true;
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }

  std::string path_;
  Layout layout_;
  std::string heading_;
  FileWriter file_;
};

// Draws each page directly on the printer's device context. open() starts the job, drawChunk()
// adds pages to it, and either close() or abandon() ends it and frees the context.
class PrinterSink : public PageSink {
 public:
  PrinterSink(std::string printer, Layout layout, std::string documentName)
      : printer_(std::move(printer)), layout_(std::move(layout)), document_(std::move(documentName)) {}
  // A sink dropped without close() aborts its job; after close() both hdc_ and docOpen_ are reset
  // and nothing happens here.
  ~PrinterSink() override { abandon(); }

  // One printer device context takes one page at a time.
  int maxThreads() const override { return 1; }
  int pagesPerChunk() const override { return 1; }

  bool open(std::string &error) override {
    const char *shown = printer_.empty() ? "the default printer" : printer_.c_str();
    constexpr int kPortrait = 1, kSimplex = 1;
    hdc_ = createdc01(printer_.c_str(), layout_.paperCode, kPortrait, kSimplex, 0);
    if (!hdc_) {
      error = std::string("no device context for ") + shown +
              " (no such printer, no default printer, or the driver refused the sheet)";
      return false;
    }
    const int job = startdoc01(hdc_, document_.c_str());
    if (job <= 0) {
      error = std::string("cannot start the print job on ") + shown;
      DeleteDC(hdc_);
      // Reset so that abandon(), which the destructor calls, does not delete the context a second
      // time.
      hdc_ = nullptr;
      return false;
    }
    // Set only once the job has started, since abandon() calls AbortDoc() by this flag.
    docOpen_ = true;
    return true;
  }

  bool drawChunk(const std::vector<PageJob> &pages, const std::string &templateFolder,
                 DrawnChunk &, std::string &error) override {
    for (const PageJob &job : pages) {
      if (StartPage(hdc_) <= 0) {
        error = "cannot start page " + std::to_string(job.page) + " of the print job";
        return false;
      }
      const bool drawn = drawPage(hdc_, job, templateFolder, error);
      // EndPage() stands first in the condition so that it runs after a failed drawing too, and a
      // started page is always ended. The test of drawn keeps drawPage()'s own message.
      if (EndPage(hdc_) <= 0 && drawn) {
        error = "cannot end page " + std::to_string(job.page) + " of the print job";
        return false;
      }
      if (!drawn) return false;
    }
    return true;
  }

  bool takeInOrder(DrawnChunk &, std::string &) override { return true; }

  bool close(std::string &error) override {
    // Cleared before EndDoc(), whatever it returns, so that the destructor does not abort a job
    // that was already ended.
    docOpen_ = false;
    const bool ended = EndDoc(hdc_) > 0;
    DeleteDC(hdc_);
    hdc_ = nullptr;
    if (!ended) error = "cannot finish the print job";
    return ended;
  }

  void abandon() override {
    // The job is aborted while its device context still exists; the order cannot be turned round.
    if (docOpen_) AbortDoc(hdc_);
    docOpen_ = false;
    if (hdc_) DeleteDC(hdc_);
    hdc_ = nullptr;
  }

 private:
  std::string printer_;
  Layout layout_;
  std::string document_;
  HDC hdc_ = nullptr;
  bool docOpen_ = false;
};

}  // namespace

// Walks the pattern from one percent sign to the next. "page-%04d.png" passes; "100%.png",
// "%s.png" and "a%db%d.png" are refused, the last because it holds two conversions.
bool pngPatternUsable(const std::string &pattern, std::string &reason) {
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    // One leading zero is the fill flag; the digits after it are the width.
    if (j < pattern.size() && pattern[j] == '0') ++j;
    int width = 0;
    // Stops once the width reaches 100, so a long row of digits cannot overflow; a width above 20
    // is refused below anyway.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    if (j >= pattern.size() || pattern[j] != 'd' || width > 20) {
      reason = "the pattern may hold only %d (or %04d and the like) for the page number and %% "
               "for a percent sign";
      return false;
    }
    ++conversions;
    i = j;
  }
  if (conversions != 1) {
    reason = "the pattern needs exactly one %d (such as page-%04d.png) for the page number";
    return false;
  }
  return true;
}

// Needs a pattern that pngPatternUsable() accepted, for it looks past each percent sign without
// checking the length. "page-%04d.png" gives page-0007.png for page 7 and page-12345.png for page
// 12345: the width is a minimum, never a cut.
std::string pngFileName(const std::string &pattern, long long page) {
  // The pattern was checked to hold one integer conversion, so it is formatted by hand
  // rather than handed to printf.
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zeros = pattern[j] == '0';
    if (zeros) ++j;
    int width = 0;
    while (pattern[j] >= '0' && pattern[j] <= '9') width = width * 10 + (pattern[j++] - '0');
    std::string digits = std::to_string(page);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, static_cast<size_t>(width) - digits.size(), zeros ? '0' : ' ');
    out += digits;
    // Left on the d of the conversion, which the loop's own step then passes.
    i = j;
  }
  return out;
}

// The make functions only build a sink with its own copy of the layout; no file or printer is
// touched until the sink is used.
std::unique_ptr<PageSink> makePdfSink(const std::string &path, const Layout &layout,
                                      const std::string &title, const std::string &creationDate) {
  return std::unique_ptr<PageSink>(new PdfSink(path, layout, title, creationDate));
}

std::unique_ptr<PageSink> makePngSink(const std::string &pattern, const Layout &layout, int dpi) {
  return std::unique_ptr<PageSink>(new PngSink(pattern, layout, dpi));
}

std::unique_ptr<PageSink> makeCallsSink(const std::string &path, const Layout &layout,
                                        const std::string &heading) {
  return std::unique_ptr<PageSink>(new CallsSink(path, layout, heading));
}

std::unique_ptr<PageSink> makePrinterSink(const std::string &printer, const Layout &layout,
                                          const std::string &documentName) {
  return std::unique_ptr<PageSink>(new PrinterSink(printer, layout, documentName));
}

}  // namespace mailing
