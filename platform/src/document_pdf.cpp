// SPDX-License-Identifier: MIT
// Documents of many pages: a PDF document that streams its bytes to the caller's writer,
// with pages drawn straight into it one at a time, or recorded as vectors first (each on
// its own Cairo recording surface, so that several threads can draw pages at once) and
// taken in order.
#include <cairo-pdf.h>

#include <cmath>

#include "device_context.h"

namespace qpl {
namespace {

// The physical size of a recorded page, kept beside the device-context record.
struct RecordedPage {
  double widthPt = 0, heightPt = 0;
};

void deleteRecordedPage(DeviceContext *dc) {
  delete static_cast<RecordedPage *>(dc->printerState);
  dc->printerState = nullptr;
}

RecordedPage *recordedPageOf(DeviceContext *dc) {
  if (!dc || dc->onDelete != deleteRecordedPage) return nullptr;
  return static_cast<RecordedPage *>(dc->printerState);
}

// A page's size in device pixels; false for sizes that make no page.
bool pagePixels(int widthTenthsMm, int heightTenthsMm, int dpiX, int dpiY, long long &width,
                long long &height) {
  if (widthTenthsMm <= 0 || heightTenthsMm <= 0 || dpiX <= 0 || dpiY <= 0) return false;
  width = std::llround(widthTenthsMm * static_cast<double>(dpiX) / 254);
  height = std::llround(heightTenthsMm * static_cast<double>(dpiY) / 254);
  return width >= 1 && height >= 1 && width <= 1000000 && height <= 1000000;
}

}  // namespace
}  // namespace qpl

struct QPL_DOCUMENT {
  DocumentWriter writer = nullptr;
  void *context = nullptr;
  bool writeFailed = false;
  cairo_surface_t *surface = nullptr;
  HDC openPage = nullptr;  // the page being drawn straight into the document
  bool pageLost = false;   // a page was deleted before it was finished
  bool pageEnding = false;
};

using namespace qpl;

namespace {

cairo_status_t writeDocumentBytes(void *closure, const unsigned char *data, unsigned int length) {
  auto *document = static_cast<QPL_DOCUMENT *>(closure);
  if (document->writeFailed || !document->writer(document->context, data, length)) {
    document->writeFailed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

extern "C" QPL_API HDC CreateRecordedPageDC(int widthTenthsMm, int heightTenthsMm, int dpiX,
                                            int dpiY) {
  long long width = 0, height = 0;
  if (!pagePixels(widthTenthsMm, heightTenthsMm, dpiX, dpiY, width, height)) return nullptr;
  // The recording is in device pixels, as every drawing call works, and ends at the page's
  // edges as a printed page does.
  const cairo_rectangle_t extents = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t *cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto *page = new RecordedPage;
  page->widthPt = widthTenthsMm * 72.0 / 254;
  page->heightPt = heightTenthsMm * 72.0 / 254;
  HDC hdc = registerPage(width, height, dpiX, dpiY, surface, cr, page, deleteRecordedPage);
  if (!hdc) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    delete page;
  }
  return hdc;
}

extern "C" QPL_API QPL_DOCUMENT *OpenPdfDocument(DocumentWriter writer, void *context,
                                                 const char *title, const char *creationDate) {
  if (!writer) return nullptr;
  auto *document = new QPL_DOCUMENT;
  document->writer = writer;
  document->context = context;
  // The first page sets its own size; this one is only the surface's starting value.
  document->surface = cairo_pdf_surface_create_for_stream(writeDocumentBytes, document, 595, 842);
  if (cairo_surface_status(document->surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(document->surface);
    delete document;
    return nullptr;
  }
  if (title && *title)
    cairo_pdf_surface_set_metadata(document->surface, CAIRO_PDF_METADATA_TITLE, title);
  cairo_pdf_surface_set_metadata(document->surface, CAIRO_PDF_METADATA_CREATOR, "quorvel");
  // An empty date leaves the creation time out of the document.
  cairo_pdf_surface_set_metadata(document->surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 creationDate ? creationDate : "");
  return document;
}

extern "C" QPL_API BOOL AddDocumentPage(QPL_DOCUMENT *document, HDC recordedPage) {
  DeviceContext *dc = findDeviceContext(recordedPage);
  RecordedPage *page = recordedPageOf(dc);
  if (!document || !page || document->writeFailed) return FALSE;
  cairo_surface_flush(dc->surface);
  cairo_pdf_surface_set_size(document->surface, page->widthPt, page->heightPt);
  cairo_t *cr = cairo_create(document->surface);
  cairo_rectangle(cr, 0, 0, page->widthPt, page->heightPt);
  cairo_clip(cr);
  cairo_scale(cr, 72.0 / dc->dpiX, 72.0 / dc->dpiY);
  cairo_set_source_surface(cr, dc->surface, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && !document->writeFailed;
  cairo_destroy(cr);
  return ok;
}

namespace {

// A page drawn straight into a document, deleted: what it drew is already in the document's
// open page, so a page deleted before EndDocumentPage finished it spoils the document.
void forgetDocumentPage(DeviceContext *dc) {
  auto *document = static_cast<QPL_DOCUMENT *>(dc->printerState);
  if (document && document->openPage) {
    document->openPage = nullptr;
    if (!document->pageEnding) document->pageLost = true;
  }
  dc->printerState = nullptr;
}

}  // namespace

extern "C" QPL_API HDC BeginDocumentPage(QPL_DOCUMENT *document, int widthTenthsMm,
                                         int heightTenthsMm, int dpiX, int dpiY) {
  if (!document || document->openPage || document->writeFailed || document->pageLost)
    return nullptr;
  long long width = 0, height = 0;
  if (!pagePixels(widthTenthsMm, heightTenthsMm, dpiX, dpiY, width, height)) return nullptr;
  const double widthPt = widthTenthsMm * 72.0 / 254, heightPt = heightTenthsMm * 72.0 / 254;
  cairo_pdf_surface_set_size(document->surface, widthPt, heightPt);
  cairo_t *cr = cairo_create(document->surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  // Drawing ends at the page's edges, as on a recorded page, and is in device pixels.
  cairo_rectangle(cr, 0, 0, widthPt, heightPt);
  cairo_clip(cr);
  cairo_scale(cr, 72.0 / dpiX, 72.0 / dpiY);
  HDC hdc = registerPage(width, height, dpiX, dpiY, cairo_surface_reference(document->surface), cr,
                        document, forgetDocumentPage);
  if (!hdc) {
    cairo_destroy(cr);
    cairo_surface_destroy(document->surface);
    return nullptr;
  }
  document->openPage = hdc;
  return hdc;
}

extern "C" QPL_API BOOL EndDocumentPage(QPL_DOCUMENT *document, HDC page) {
  if (!document || !page || document->openPage != page) return FALSE;
  DeviceContext *dc = findDeviceContext(page);
  bool ok = dc && dc->cr;
  if (ok) {
    cairo_show_page(dc->cr);
    ok = cairo_status(dc->cr) == CAIRO_STATUS_SUCCESS && !document->writeFailed;
  }
  document->pageEnding = true;
  DeleteDC(page);
  document->pageEnding = false;
  return ok;
}

extern "C" QPL_API BOOL CloseDocument(QPL_DOCUMENT *document) {
  if (!document) return FALSE;
  if (document->openPage) DeleteDC(document->openPage);
  const bool pagesWhole = !document->pageLost;
  cairo_surface_finish(document->surface);
  const bool ok = cairo_surface_status(document->surface) == CAIRO_STATUS_SUCCESS &&
                  !document->writeFailed && pagesWhole;
  cairo_surface_destroy(document->surface);
  delete document;
  return ok;
}
