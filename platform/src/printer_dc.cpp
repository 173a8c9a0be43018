// SPDX-License-Identifier: MIT
// Printer device contexts and print jobs.  A job's pages are recorded as vectors into one
// PDF with Cairo: each page is the sheet of the device mode's paper in points, and the
// Cairo context is scaled so that one unit is one device pixel at the DC's resolution.
// EndDoc hands the PDF to the printer's driver, or leaves it in the file that DOCINFOA
// names.
#include <cairo-pdf.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device_context.h"
#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

// Keeps the state of a print job on a device context record and moves it through document and page
// calls. createPrinterDC hangs a PrinterState on the record, and every entry point gets it back
// through stateOf and checks docOpen and pageOpen before acting. StartDocA opens the PDF surface,
// StartPage puts a Cairo context on it, EndPage emits the page, and EndDoc finishes the file and
// may pass it to the driver. ResetDCA changes the sheet between pages; AbortDoc, or deletion of
// the context, discards an open job.
constexpr int kSpoolerError = -1;

// Only a StartDocA that succeeds takes a number, so job numbers start at 1 and cannot be mistaken
// for kSpoolerError.
std::atomic<int> nextJobNumber{1};

// pageOpen implies docOpen, and pdfPath is empty whenever no document is open. The surface and
// Cairo context live in the DeviceContext, not here.
struct PrinterState {
  PrinterInfo info;
  // Held as raw bytes because a driver's private part of dmDriverExtra bytes follows the public
  // structure.
  std::vector<unsigned char> deviceMode;
  bool docOpen = false;
  bool pageOpen = false;
  bool toNamedFile = false;
  std::string pdfPath;
  std::string title;
  double pageWidthPt = 0, pageHeightPt = 0;
};

PrinterState *stateOf(DeviceContext *dc) {
  if (!dc || dc->kind != DeviceContext::Kind::Printer) return nullptr;
  return static_cast<PrinterState *>(dc->printerState);
}

// The pointer aims into the vector, so it goes stale when deviceMode is assigned again.
const DEVMODEA *modeOf(const PrinterState &state) {
  return reinterpret_cast<const DEVMODEA *>(state.deviceMode.data());
}

// Resolution, page size and orientation of the device mode into the record.
void applyDeviceMode(DeviceContext *dc, PrinterState *state) {
  const DEVMODEA *mode = modeOf(*state);
  int printerDpi = state->info.settings.dpi > 0 ? state->info.settings.dpi : kDefaultPrinterDpi;
  // Print quality counts only as a positive dpi; the negative DMRES_ codes fall back to the
  // printer's resolution. The vertical value falls back to the horizontal one, so a mode that sets
  // only the quality gets square pixels.
  int dpiX = (mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality > 0
                 ? mode->dmPrintQuality : printerDpi;
  int dpiY = (mode->dmFields & DM_YRESOLUTION) && mode->dmYResolution > 0 ? mode->dmYResolution
                                                                            : dpiX;
  const PaperSize *paper = findPaper(mode->dmPaperSize);
  if (!(mode->dmFields & DM_PAPERSIZE) || !paper)
    paper = findPaper(state->info.settings.paperSize ? state->info.settings.paperSize : DMPAPER_A4);
  int widthTenths = paper->widthTenthsMm, heightTenths = paper->heightTenthsMm;
  // Paper sizes are stored in portrait, so the swap must come before both the pixel and the point
  // sizes are derived.
  if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE)
    std::swap(widthTenths, heightTenths);
  dc->dpiX = dpiX;
  dc->dpiY = dpiY;
  // An inch is 254 tenths of a millimetre: a width of 2100 at 600 dpi gives 4960.6, rounded to
  // 4961 pixels. The same width is about 595.28 points, which stay unrounded.
  dc->physicalWidth = static_cast<int>(std::lround(widthTenths * static_cast<double>(dpiX) / 254));
  dc->physicalHeight =
      static_cast<int>(std::lround(heightTenths * static_cast<double>(dpiY) / 254));
  // The drawable area is the whole sheet, with no unprintable margin.
  dc->width = dc->physicalWidth;
  dc->height = dc->physicalHeight;
  dc->offsetX = dc->offsetY = 0;
  state->pageWidthPt = widthTenths * 72.0 / 254;
  state->pageHeightPt = heightTenths * 72.0 / 254;
}

void dropJob(DeviceContext *dc, PrinterState *state) {
  if (dc->cr) cairo_destroy(dc->cr);
  dc->cr = nullptr;
  if (dc->surface) {
    cairo_surface_finish(dc->surface);
    cairo_surface_destroy(dc->surface);
  }
  dc->surface = nullptr;
  // Applies to a file named by the caller as well as to a temporary one: a dropped job leaves no
  // PDF behind.
  if (!state->pdfPath.empty()) std::remove(state->pdfPath.c_str());
  state->pdfPath.clear();
  state->docOpen = state->pageOpen = false;
}

// Runs as the record's onDelete hook. It frees the state but not the record, and a document still
// open is discarded, not printed.
void deletePrinterState(DeviceContext *dc) {
  PrinterState *state = stateOf(dc);
  if (!state) return;
  if (state->docOpen) dropJob(dc, state);
  delete state;
  dc->printerState = nullptr;
}

}  // namespace

HDC createPrinterDC(const PrinterInfo &info, const DEVMODEA *mode) {
  auto *state = new PrinterState;
  state->info = info;
  // An unusable mode does not fail the call; the printer's defaults take its place. A usable one
  // is copied with its private part, so the caller keeps ownership of its own.
  if (mode && deviceModeValid(mode) && mode->dmSize == sizeof(DEVMODEA)) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(mode);
    state->deviceMode.assign(bytes, bytes + mode->dmSize + mode->dmDriverExtra);
  } else {
    state->deviceMode = defaultDeviceMode(info);
  }
  auto *record = new DeviceContext;
  record->kind = DeviceContext::Kind::Printer;
  record->printerState = state;
  record->onDelete = deletePrinterState;
  applyDeviceMode(record, state);
  HDC hdc = registerDeviceContext(record);
  if (!hdc) {
    delete state;
    delete record;
  }
  return hdc;
}

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API HDC ResetDCA(HDC hdc, const DEVMODEA *deviceMode) {
  TraceLine("ResetDCA").word([&] { return describeDeviceMode(deviceMode); });
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  // Refused during a page because StartPage has already fixed that page's size and scale. Between
  // pages of an open document it is allowed, and the next StartPage picks up the new sheet.
  if (!state || !deviceMode || state->pageOpen || state->info.settings.failResetDC ||
      !deviceModeValid(deviceMode) || deviceMode->dmSize != sizeof(DEVMODEA))
    return nullptr;
  const auto *bytes = reinterpret_cast<const unsigned char *>(deviceMode);
  state->deviceMode.assign(bytes, bytes + deviceMode->dmSize + deviceMode->dmDriverExtra);
  applyDeviceMode(dc, state);
  return hdc;
}

// The record is traced field by field: "docinfo cbSize name output datatype fwType".
extern "C" QPL_API int StartDocA(HDC hdc, const DOCINFOA *info) {
  {
    TraceLine line("StartDocA");
    if (!info) line.word("null");
    else line.word("docinfo").num(info->cbSize).str(info->lpszDocName).str(info->lpszOutput)
        .str(info->lpszDatatype).num(info->fwType);
  }
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  if (!state || !info || info->cbSize != static_cast<int>(sizeof(DOCINFOA)) || state->docOpen)
    return kSpoolerError;

  state->title = info->lpszDocName ? info->lpszDocName : "";
  state->toNamedFile = info->lpszOutput && *info->lpszOutput;
  if (state->toNamedFile) {
    state->pdfPath = info->lpszOutput;
  } else {
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/quorvel-job-XXXXXX.pdf";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Creates the file, which reserves the unique name; 4 is the length of the ".pdf" suffix. The
    // descriptor is closed at once because Cairo opens the file by its path.
    int fd = mkstemps(name.data(), 4);
    if (fd < 0) return kSpoolerError;
    close(fd);
    state->pdfPath = name.data();
  }
  cairo_surface_t *surface = cairo_pdf_surface_create(state->pdfPath.c_str(), state->pageWidthPt,
                                                      state->pageHeightPt);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo reports failure through an error surface, not a null pointer, so it still has to be
    // released.
    cairo_surface_destroy(surface);
    if (!state->toNamedFile) std::remove(state->pdfPath.c_str());
    state->pdfPath.clear();
    return kSpoolerError;
  }
  if (!state->title.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, state->title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "quorvel");
  dc->surface = surface;
  dc->cr = nullptr;
  state->docOpen = true;
  state->pageOpen = false;
  return nextJobNumber++;
}

extern "C" QPL_API int StartPage(HDC hdc) {
  TraceLine("StartPage");
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  if (!state || !state->docOpen || state->pageOpen) return kSpoolerError;
  // Must precede drawing on the page, and is repeated for each page since ResetDCA may have
  // changed the sheet.
  cairo_pdf_surface_set_size(dc->surface, state->pageWidthPt, state->pageHeightPt);
  cairo_t *cr = cairo_create(dc->surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return kSpoolerError;
  }
  // At 600 dpi the factor is 0.12, so 600 device pixels span 72 points, one inch.
  cairo_scale(cr, 72.0 / dc->dpiX, 72.0 / dc->dpiY);
  dc->cr = cr;
  state->pageOpen = true;
  return 1;
}

// Ends the open page in the PDF; drawing then changes state only until the next page.
static void finishPage(DeviceContext *dc, PrinterState *state) {
  // Needs the live context, so it comes before the destroy. A page with nothing drawn on it is
  // still emitted.
  cairo_show_page(dc->cr);
  cairo_destroy(dc->cr);
  dc->cr = nullptr;
  state->pageOpen = false;
}

extern "C" QPL_API int EndPage(HDC hdc) {
  TraceLine("EndPage");
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  if (!state || !state->pageOpen) return kSpoolerError;
  finishPage(dc, state);
  return 1;
}

extern "C" QPL_API int EndDoc(HDC hdc) {
  TraceLine("EndDoc");
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  if (!state || !state->docOpen) return kSpoolerError;
  // A caller that skipped EndPage still gets its last page.
  if (state->pageOpen) finishPage(dc, state);
  // Finishing writes the rest of the PDF, so only afterwards does the status tell whether the
  // whole file was written, and only then may the driver read it.
  cairo_surface_finish(dc->surface);
  bool written = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(dc->surface);
  dc->surface = nullptr;
  state->docOpen = false;

  int result = written ? 1 : kSpoolerError;
  if (!state->toNamedFile && written) {
    PrintRequest request{state->pdfPath, state->title, modeOf(*state), state->pageWidthPt,
                         state->pageHeightPt};
    if (!state->info.driver->print(state->info, request)) result = kSpoolerError;
  }
  // The temporary file goes as soon as print returns, so a driver must have read or copied it by
  // then. A named file stays.
  if (!state->toNamedFile) std::remove(state->pdfPath.c_str());
  state->pdfPath.clear();
  return result;
}

extern "C" QPL_API int AbortDoc(HDC hdc) {
  TraceLine("AbortDoc");
  DeviceContext *dc = findDeviceContext(hdc);
  PrinterState *state = stateOf(dc);
  if (!state || !state->docOpen) return kSpoolerError;
  // Also covers an open page, as dropJob destroys its Cairo context first; the driver never sees
  // the document.
  dropJob(dc, state);
  return 1;
}
