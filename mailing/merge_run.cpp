// SPDX-License-Identifier: MIT
// The mailing pipeline: the list is read twice, first to check every row (nothing is written
// when the template, the list or, with --strict, any row is bad), then to make the pages.
// On the second pass this thread builds each page's pieces and queues them; drawing threads
// draw whole pages, each on its own device context; one writer thread hands finished pages
// to the output in page order.  At most a few pages per drawing thread are in flight, so
// memory stays the same however long the list is.
#include "merge_run.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "address_split.h"
#include "document_sinks.h"
#include "mail_template.h"
#include "merge_report.h"
#include "page_drawing.h"

namespace mailing {
namespace {

// An empty file gives an empty text and true, since inserting no characters sets the fail bit of
// buffer and not of in.
bool readFile(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives "", so the root folder keeps its
// slash.
std::string folderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Totals of the checking pass.
struct ListCheck {
  // Each row read counts once as placed or skipped, so rows is their sum. pages stays 0 when no
  // row can be placed.
  long long rows = 0, placed = 0, skipped = 0;
  long long pages = 0;
};

// The rows of the address list, with address1 and address2 split from the address column by
// the postal-code list when there is one.
class ListRows {
 public:
  ListRows(const MergeOptions &options, const AddressSplitter *splitter)
      : options_(options), splitter_(splitter) {}

  // This comes before any other call, because list_ is null until it succeeds. Without a splitter
  // the columns stay as the list has them and postal_ and address_ stay -1, which next() does not
  // use in that case.
  bool open(std::string &error) {
    list_ = quorvel::lists::AddressList::open(options_.listPath, options_.encoding, error);
    if (!list_) return false;
    columns_ = list_->columns();
    if (!splitter_) return true;
    postal_ = list_->columnIndex("postal");
    address_ = list_->columnIndex("address");
    if (postal_ < 0 || address_ < 0 || list_->columnIndex("address1") >= 0 ||
        list_->columnIndex("address2") >= 0) {
      error = "with --postal-list the list has a 'postal' and an 'address' column (and no "
              "'address1' or 'address2', which are made from them)";
      return false;
    }
    // The names are appended in the order in which next() appends the two parts to a row, so a
    // column's index also finds its field.
    columns_.push_back("address1");
    columns_.push_back("address2");
    return true;
  }

  const std::vector<std::string> &columns() const { return columns_; }

  // False means the end of the list or a read failure, and failed() tells which. A row that came
  // with an error is passed on unsplit, without the two added fields, so look at row.error before
  // using them.
  bool next(quorvel::lists::AddressRow &row) {
    if (!list_->next(row)) return false;
    if (!splitter_ || !row.error.empty()) return true;
    std::string partA, partB, reason;
    // A row that cannot be split is still returned, with both fields added and the error set, so
    // that it is counted and reported and does not end the pass.
    if (!splitter_->split(row.fields[postal_], row.fields[address_], partA, partB, reason))
      row.error = "cannot be split by the postal-code list: " + reason;
    row.fields.push_back(partA);
    row.fields.push_back(partB);
    return true;
  }

  bool failed() const { return list_->failed(); }
  const std::string &error() const { return list_->error(); }

 private:
  const MergeOptions &options_;
  const AddressSplitter *splitter_;
  std::unique_ptr<quorvel::lists::AddressList> list_;
  std::vector<std::string> columns_;
  int postal_ = -1, address_ = -1;
};

class Progress {
 public:
  // The clock for the rate starts here. The class has no lock of its own: the writing thread calls
  // update() under the pipeline's mutex, and runMerge calls it once more after the threads have
  // been joined.
  Progress(bool shown, FILE *err, long long rows, long long pages)
      : shown_(shown), err_(err), rows_(rows), pages_(pages),
        start_(std::chrono::steady_clock::now()) {}

  void update(long long rowsDone, long long pagesDone, bool last) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // At most one line in 200 ms is shown, except that the last one is not held back, so the final
    // totals appear.
    if (!last && now - lastShown_ < std::chrono::milliseconds(200)) return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The time left assumes the average rate so far: 3000 of 12000 rows in 2 s is 1500 rows/s,
    // which leaves 9000 / 1500 = 6 s. Both divisions are guarded against zero.
    const double rate = seconds > 0 ? rowsDone / seconds : 0;
    const double left = rate > 0 ? (rows_ - rowsDone) / rate : 0;
    // The carriage return rewrites the same line, and the trailing spaces cover what remains of a
    // slightly longer one.
    std::fprintf(err_, "\r%lld/%lld rows, %lld/%lld pages, %.0f rows/s, %.0f s left   ",
                 rowsDone, rows_, pagesDone, pages_, rate, left);
    if (last) std::fputc('\n', err_);
    std::fflush(err_);
  }

 private:
  bool shown_;
  FILE *err_;
  long long rows_, pages_;
  std::chrono::steady_clock::time_point start_, lastShown_{};
};

// Chunks of pages: queued by the reading thread, drawn by the drawing threads, handed to the
// sink in order by the writing thread.
class Pipeline {
 public:
  // The window is the number of chunks that may be queued but not yet written. With 4 threads it
  // is 6: one for each drawing thread and two more that can wait to be drawn or written.
  Pipeline(PageSink &sink, std::string templateFolder, int threads, Progress &progress)
      : sink_(sink), templateFolder_(std::move(templateFolder)), threads_(threads),
        window_(static_cast<size_t>(threads) + 2), progress_(progress) {}

  // Once this has run, finish() must be called on every path, failures included: destroying a
  // std::thread that has not been joined ends the program.
  void start() {
    writer_ = std::thread([this] { writeLoop(); });
    for (int t = 0; t < threads_; ++t) drawers_.emplace_back([this] { drawLoop(); });
  }

  // Queues a chunk of pages; false once the run has failed.
  bool queue(std::vector<PageJob> pages, long long rowsUpTo) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || queued_ - written_ < window_; });
    if (failed_) return false;
    Job job;
    job.index = static_cast<long long>(queued_);
    job.pages = std::move(pages);
    job.rowsUpTo = rowsUpTo;
    jobs_.push_back(std::move(job));
    ++queued_;
    changed_.notify_all();
    return true;
  }

  // Waits for every queued chunk; false with the first failure.
  bool finish(std::string &error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      readerDone_ = true;
      changed_.notify_all();
    }
    for (std::thread &t : drawers_) t.join();
    writer_.join();
    error = error_;
    return !failed_;
  }

  // Read without the lock, so call it only after finish().
  long long pagesWritten() const { return pagesWritten_; }

 private:
  struct Job {
    long long index = 0;
    std::vector<PageJob> pages;
    long long rowsUpTo = 0;  // rows of the list read when the chunk was queued
  };
  struct Done {
    DrawnChunk drawn;
    long long pages = 0, rowsUpTo = 0;
  };

  // The caller holds mutex_. Only the first error is kept, as later ones may just follow from it,
  // and all waiting threads are woken so that they see failed_ and return.
  void fail(const std::string &error) {
    if (!failed_) error_ = error;
    failed_ = true;
    changed_.notify_all();
  }

  void drawLoop() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || !jobs_.empty() || readerDone_; });
        // An empty queue gets here only when readerDone_ is set; while jobs remain they are still
        // drawn. After a failure the remaining jobs are left undrawn.
        if (failed_ || jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Done done;
      done.drawn.index = job.index;
      done.pages = static_cast<long long>(job.pages.size());
      done.rowsUpTo = job.rowsUpTo;
      std::string error;
      // Drawn without the lock, so that several chunks are drawn at once and the reader can go on
      // queueing.
      const bool ok = sink_.drawChunk(job.pages, templateFolder_, done.drawn, error);
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ok) {
        fail(error);
        return;
      }
      // Chunks may finish out of order: if chunk 5 is ready before chunk 4, it waits in the map
      // until the writer has taken 4.
      finished_[job.index] = std::move(done);
      changed_.notify_all();
    }
  }

  void writeLoop() {
    for (;;) {
      Done done;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        const long long number = static_cast<long long>(written_);
        // The writer waits for one particular chunk, number written_, and not for just any
        // finished one; this is what puts the output in order. It also wakes when everything
        // queued has been written.
        changed_.wait(lock, [&] {
          return failed_ || finished_.count(number) || (readerDone_ && written_ == queued_);
        });
        if (failed_ || !finished_.count(number)) return;
        done = std::move(finished_[number]);
        finished_.erase(number);
      }
      std::string error;
      // Only this thread calls takeInOrder, one chunk at a time, but without the lock, so
      // drawChunk may be running on other threads at the same moment.
      const bool taken = sink_.takeInOrder(done.drawn, error);
      // The layer's call trace is not wanted here; keep it from growing with the list.
      ClearCallTrace();
      std::lock_guard<std::mutex> lock(mutex_);
      if (!taken) {
        fail(error);
        return;
      }
      // Counted only after the sink has taken the chunk, so a chunk being written still fills a
      // place in the window. The notification below lets a blocked queue() go on.
      ++written_;
      pagesWritten_ += done.pages;
      progress_.update(done.rowsUpTo, pagesWritten_, false);
      changed_.notify_all();
    }
  }

  PageSink &sink_;
  std::string templateFolder_;
  int threads_;
  size_t window_;
  Progress &progress_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  // Drawn chunks by index, waiting for their turn.
  std::map<long long, Done> finished_;
  // queued_ is also the index of the next chunk to queue, and written_ the index of the one the
  // writer needs next. written_ never passes queued_, so their unsigned difference cannot wrap.
  size_t queued_ = 0, written_ = 0;
  long long pagesWritten_ = 0;
  bool readerDone_ = false, failed_ = false;
  std::string error_;
  std::thread writer_;
  std::vector<std::thread> drawers_;
};

// Readies the drawing for the pages while the list is being checked, on a thread of its
// own: the first row that makes a piece is drawn on a small recorded page that is thrown
// away, which loads the drawing layer, sets up fontconfig and matches and opens the fonts of
// the template, so that the drawing threads start on their pages at once instead of queueing
// for that.  Nothing is reported: the checking pass says what is wrong with the list.
class DrawingWarmUp {
 public:
  // options and mailTemplate are captured by reference and the splitter as a pointer, so all three
  // must outlive this object; pieceOptions and the folder are copied. The thread opens the list
  // for itself, because the checking pass reads its own at the same time, while the splitter is
  // shared by both.
  DrawingWarmUp(const MergeOptions &options, const MailTemplate &mailTemplate,
                const PieceOptions &pieceOptions, const AddressSplitter *splitter,
                std::string templateFolder)
      : thread_([=, &options, &mailTemplate] {
          ListRows list(options, splitter);
          PieceBuilder builder;
          std::string error;
          if (!list.open(error) ||
              !builder.bind(mailTemplate, list.columns(), options.barcodeData, pieceOptions, error))
            return;
          quorvel::lists::AddressRow row;
          PageJob job;
          job.page = 1;
          job.pieces.emplace_back();
          // Rows that make no piece are passed over, but only the first 100 rows are tried, so
          // that a list full of bad rows does not keep this thread reading to its end.
          for (int tried = 0; tried < kRowsTried && list.next(row); ++tried) {
            if (!builder.build(row, 1, job.pieces[0].piece)) continue;
            job.pieces[0].placement = placePiece(mailTemplate.layout, 0, 1);
            HDC scratch = CreateRecordedPageDC(mailTemplate.layout.sheetWidth,
                                               mailTemplate.layout.sheetHeight, 300, 300);
            if (!scratch) return;
            drawPage(scratch, job, templateFolder, error);
            DeleteDC(scratch);
            return;
          }
        }) {}
  // Waits for the thread, so an early return from runMerge also waits here before the template and
  // splitter that the thread uses are destroyed.
  ~DrawingWarmUp() { thread_.join(); }
  DrawingWarmUp(const DrawingWarmUp &) = delete;
  DrawingWarmUp &operator=(const DrawingWarmUp &) = delete;

 private:
  static constexpr int kRowsTried = 100;
  std::thread thread_;
};

}  // namespace

int runMerge(const MergeOptions &options, FILE *err) {
  const std::string listName = options.listPath;
  std::string text;
  if (!readFile(options.templatePath, text)) {
    std::fprintf(err, "quorvel merge: cannot read the template %s\n", options.templatePath.c_str());
    return kMergeBadInput;
  }
  TemplateResult parsed = parseTemplate(text);
  if (!parsed.ok()) {
    for (const render::Diagnostic &d : parsed.errors) {
      // Errors tied to a line print as path:line: message; those with a line of 0 belong to the
      // template as a whole and print without a number.
      if (d.line > 0) std::fprintf(err, "%s:%d: %s\n", options.templatePath.c_str(), d.line, d.message.c_str());
      else std::fprintf(err, "%s: %s\n", options.templatePath.c_str(), d.message.c_str());
    }
    std::fprintf(err, "quorvel merge: the template is not usable; nothing written\n");
    return kMergeBadInput;
  }
  const MailTemplate &mailTemplate = parsed.mailTemplate;
  const Layout &layout = mailTemplate.layout;
  // Slots count from 1, so a sheet of 3 x 7 labels takes --start 1 to 21.
  if (options.startSlot < 1 || options.startSlot > layout.slotsPerSheet()) {
    std::fprintf(err, "quorvel merge: --start %d is not a slot of the sheet, which has %d\n",
                 options.startSlot, layout.slotsPerSheet());
    return kMergeBadInput;
  }

  PieceOptions pieceOptions;
  pieceOptions.allowMissingBarcode = options.allowMissingBarcode;
  std::unique_ptr<AddressSplitter> splitter;
  if (!options.postalListPath.empty()) {
    splitter.reset(new AddressSplitter);
    std::string error;
    if (!splitter->load(options.postalListPath, quorvel::lists::ListEncoding::automatic, error)) {
      std::fprintf(err, "quorvel merge: %s; nothing written\n", error.c_str());
      return kMergeBadInput;
    }
  }

  // Declared after the template and the splitter, so that it is destroyed, and its thread joined,
  // before them.
  std::unique_ptr<DrawingWarmUp> warmUp;
  if (options.output != OutputKind::Calls)
    warmUp.reset(new DrawingWarmUp(options, mailTemplate, pieceOptions, splitter.get(),
                                   folderOf(options.templatePath)));

  // First pass: every row checked, nothing drawn.
  ListCheck check;
  {
    std::string error;
    std::unique_ptr<ListRows> list(new ListRows(options, splitter.get()));
    if (!list->open(error)) {
      std::fprintf(err, "%s: %s\nquorvel merge: nothing written\n", listName.c_str(), error.c_str());
      return kMergeBadInput;
    }
    PieceBuilder builder;
    if (!builder.bind(mailTemplate, list->columns(), options.barcodeData, pieceOptions, error)) {
      std::fprintf(err, "%s: %s\nquorvel merge: nothing written\n", listName.c_str(), error.c_str());
      return kMergeBadInput;
    }
    quorvel::lists::AddressRow row;
    Piece piece;
    while (list->next(row)) {
      ++check.rows;
      // The number passed is that of the next piece, not of the row: if row 2 of three is bad,
      // rows 1 and 3 become pieces 1 and 2. The second pass counts in the same way, so both passes
      // build the same pieces.
      if (builder.build(row, check.placed + 1, piece)) {
        ++check.placed;
        // Such a piece is still placed and counted; its message is only a warning.
        if (piece.withoutBarcode)
          std::fprintf(err, "%s:%lld: %s\n", listName.c_str(), static_cast<long long>(row.number), piece.message.c_str());
      } else {
        ++check.skipped;
        std::fprintf(err, "%s:%lld: %s\n", listName.c_str(), static_cast<long long>(row.number), piece.message.c_str());
      }
    }
    // next() also returns false on a read failure, so without this check a list cut short would
    // pass as a complete one.
    if (list->failed()) {
      std::fprintf(err, "%s: %s\nquorvel merge: nothing written\n", listName.c_str(), list->error().c_str());
      return kMergeBadInput;
    }
  }
  // Piece indexes start at 0 and pages at 1, so the page of the last piece is also the number of
  // pages.
  if (check.placed > 0)
    check.pages = placePiece(layout, check.placed - 1, options.startSlot).page;
  // This comes before the report and the sink are opened, so no output has been touched yet.
  if (options.strict && check.skipped > 0) {
    std::fprintf(err, "quorvel merge: %lld of %lld rows are bad; with --strict nothing is written\n",
                 check.skipped, check.rows);
    return kMergeSomeSkipped;
  }
  if (check.placed == 0) {
    std::fprintf(err, "quorvel merge: no row of %s can be placed; nothing written\n", listName.c_str());
    // An empty list counts as bad input, while a list whose rows were all refused counts as
    // skipped rows.
    return check.rows == 0 ? kMergeBadInput : kMergeSomeSkipped;
  }
  if (options.output == OutputKind::Png && options.target == "-" && check.pages > 1) {
    std::fprintf(err, "quorvel merge: the mailing has %lld pages; standard output takes one PNG "
                      "page only (give a pattern such as page-%%04d.png)\n", check.pages);
    return kMergeBadInput;
  }

  // Second pass: the pages.
  std::unique_ptr<PageSink> sink;
  switch (options.output) {
    case OutputKind::Pdf:
      sink = makePdfSink(options.target, layout, baseName(options.templatePath), options.creationDate);
      break;
    case OutputKind::Png:
      sink = makePngSink(options.target, layout, options.pngDpi);
      break;
    case OutputKind::Printer:
      sink = makePrinterSink(options.target, layout, baseName(options.listPath));
      break;
    case OutputKind::Calls:
      sink = makeCallsSink(options.target, layout, "quorvel merge " + baseName(options.templatePath) +
                                                       " " + baseName(options.listPath));
      break;
  }
  MergeReport report;
  std::string error;
  // With no report path the report stays closed, and its placed(), skipped() and finish() calls do
  // nothing.
  if (!options.reportPath.empty() && !report.open(options.reportPath, error)) {
    std::fprintf(err, "quorvel merge: %s\n", error.c_str());
    return kMergeBadInput;
  }
  if (!sink->open(error)) {
    report.abandon();
    std::fprintf(err, "quorvel merge: %s\n", error.c_str());
    return kMergeSomeSkipped;
  }

  // hardware_concurrency() may return 0 when the count is unknown, hence the lower limit of 1. The
  // sink's own limit is applied last and also caps an explicit job count.
  int threads = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (threads < 1) threads = 1;
  if (threads > sink->maxThreads()) threads = sink->maxThreads();
  Progress progress(options.progress && !options.quiet, err, check.rows, check.pages);
  Pipeline pipeline(*sink, folderOf(options.templatePath), threads, progress);
  // Joins the warm-up thread before any drawing thread starts, so the setup it does is finished
  // and not run alongside theirs.
  warmUp.reset();
  pipeline.start();

  std::unique_ptr<ListRows> list(new ListRows(options, splitter.get()));
  PieceBuilder builder;
  // A failure here does not return, because the threads are already running: running turns false,
  // the loop is passed over and finish() below still joins them.
  bool running = list->open(error) && builder.bind(mailTemplate, list->columns(), options.barcodeData, pieceOptions, error);
  quorvel::lists::AddressRow row;
  long long placed = 0, rowsRead = 0;
  const size_t chunkPages = static_cast<size_t>(sink->pagesPerChunk());
  std::vector<PageJob> chunk;
  PageJob job;
  job.page = 1;
  const size_t piecesPerPage = static_cast<size_t>(layout.slotsPerSheet());
  job.pieces.reserve(piecesPerPage);
  // Pages go in chunks of the sink's size, counted from the first page, so that the same
  // pages always share a chunk.
  auto pageDone = [&](long long rowsUpTo) {
    chunk.push_back(std::move(job));
    job = PageJob();
    job.pieces.reserve(piecesPerPage);
    if (chunk.size() < chunkPages) return true;
    const bool queued = pipeline.queue(std::move(chunk), rowsUpTo);
    chunk.clear();
    return queued;
  };
  while (running && list->next(row)) {
    ++rowsRead;
    PlacedPiece next;
    if (!builder.build(row, placed + 1, next.piece)) {
      report.skipped(next.piece);
      continue;
    }
    next.placement = placePiece(layout, placed, options.startSlot);
    ++placed;
    report.placed(next.piece, next.placement);
    // A page is known to be complete only when a piece lands on the next one. The current row
    // belongs to that new page, so the finished page covers rowsRead - 1 rows.
    if (next.placement.page != job.page) {
      const long long page = next.placement.page;
      if (!pageDone(rowsRead - 1)) running = false;
      job.page = page;
    }
    job.pieces.push_back(std::move(next));
  }
  if (running && list && list->failed()) {
    error = listName + ": " + list->error();
    running = false;
  }
  // No later piece closes the last page, so it is closed here; the line below then queues a last
  // chunk that is not full.
  if (running && !job.pieces.empty() && !pageDone(rowsRead)) running = false;
  if (running && !chunk.empty() && !pipeline.queue(std::move(chunk), rowsRead)) running = false;
  std::string pipelineError;
  // finish() stands first in the condition so that it runs, and joins the threads, even when
  // running is already false.
  const bool drawn = pipeline.finish(pipelineError) && running;
  // An error from reading the list wins. When queue() returned false, error is still empty and the
  // pipeline's own reason is used.
  if (error.empty()) error = pipelineError;
  // The report and the output are put in place only when both are whole.
  std::string closeError;
  // The order matters: the report's rows are flushed and the sink closed before the report
  // replaces an earlier one, and the first step that fails stops the rest.
  const bool closed = drawn && report.finish(closeError) && sink->close(closeError) &&
                      report.commit(closeError);
  if (!closed) {
    sink->abandon();
    report.abandon();
    std::fprintf(err, "quorvel merge: %s; no output is left\n",
                 !error.empty() ? error.c_str() : closeError.c_str());
    return kMergeSomeSkipped;
  }
  progress.update(rowsRead, pipeline.pagesWritten(), true);
  if (!options.quiet)
    std::fprintf(err, "quorvel merge: %lld of %lld rows placed on %lld page%s, %lld skipped\n",
                 placed, rowsRead, pipeline.pagesWritten(), pipeline.pagesWritten() == 1 ? "" : "s",
                 rowsRead - placed);
  // A mailing with skipped rows has its output in place, yet returns a different code, so that a
  // calling script can tell.
  return placed == rowsRead ? kMergeAllPlaced : kMergeSomeSkipped;
}

}  // namespace mailing
