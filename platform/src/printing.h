// SPDX-License-Identifier: MIT
// What the profile, spooler, dialog and printer device contexts share: the printers the
// layer knows, the drivers they come from, and their device modes.
#pragma once

#include <string>
#include <vector>

#include "quorvel_platform.h"

namespace qpl {

// A paper code with its size in tenths of a millimetre (portrait) and its IPP media name.
struct PaperSize {
  short code;
  const char *name;
  int widthTenthsMm, heightTenthsMm;
  const char *media;
};
const PaperSize *findPaper(int code);
// The paper of an IPP media name or of a paper's own name (letter case ignored), or null.
const PaperSize *findPaperByMedia(const char *media);

// How a printer's driver behaves: what its device mode holds, and which of its steps
// refuse.  Printers of the printing system behave well; test printers as a test asks.
constexpr int kMaxDriverExtra = 60000;  // the largest private part a driver may have
constexpr int kDefaultPrinterDpi = 600;  // a printer's resolution when its driver names none
struct DriverSettings {
  DWORD clearFields = 0;  // dmFields bits that the driver does not announce
  int driverExtra = 0;    // bytes of the driver's private part
  int dpi = 0;            // the printer's resolution (0: kDefaultPrinterDpi)
  short paperSize = 0;    // the driver's paper code (0: A4)
  bool failOpen = false, failGetDeviceMode = false, failSetDeviceMode = false;
  bool failCreateDC = false, failResetDC = false;
};

struct PrinterInfo;

// A finished document for a printer: the PDF, its title and the device mode it was laid
// out with (its sheet in points too).
struct PrintRequest {
  std::string pdfPath;
  std::string title;
  const DEVMODEA *mode;
  double pageWidthPt, pageHeightPt;
};

// A source of printers: the printing system (CUPS) or the test printers of this process.
struct PrinterDriver {
  const char *port;  // the word before the printer's name in its "devices" entry
  // Adds the driver's printers to the list; sets *defaultName to its default printer.
  void (*listPrinters)(std::vector<PrinterInfo> *printers, std::string *defaultName);
  // Takes a finished document: true when the printer accepted it.
  bool (*print)(const PrinterInfo &printer, const PrintRequest &request);
};

// The drivers in the order in which their printers are looked up: the test printers of
// this process, then the CUPS destinations.
extern const PrinterDriver testPrinterDriver;
extern const PrinterDriver cupsPrinterDriver;
const std::vector<const PrinterDriver *> &printerDrivers();

// A printer that the layer knows.
struct PrinterInfo {
  std::string name;
  const PrinterDriver *driver = nullptr;
  DriverSettings settings;
  bool keepsLaidOutSheet = false;  // a PDF-writing queue: its files keep the sheet size
  std::string outputFile;          // test printers: where finished documents go ("" drops them)
};

// The printers of all drivers as one call of the layer sees them: each driver is asked at
// most once, on first use, however often the call looks printers up.
class PrinterList {
 public:
  // Looks a printer up by name, ignoring letter case (drivers in order); null when unknown.
  const PrinterInfo *find(const std::string &name) const;
  // Names of all printers, drivers in order.
  std::vector<std::string> names() const;
  // The first driver's default printer that it names, or null.
  const PrinterInfo *systemDefault() const;

 private:
  void load() const;
  mutable bool loaded_ = false;
  mutable std::vector<PrinterInfo> printers_;
  mutable std::string defaultName_;
};

// The "devices" entry text for a printer ("quorvel,CUPS:NAME" or "quorvel,TEST:NAME").
std::string devicesEntry(const PrinterInfo &info);

// The driver's device mode for a printer: its defaults, dmSize + dmDriverExtra bytes.
std::vector<unsigned char> defaultDeviceMode(const PrinterInfo &info);
// Whether the driver accepts a device mode's settings (known paper, orientation, duplex).
bool deviceModeValid(const DEVMODEA *mode);
// Takes the fields of `input` that the driver announces in `settings` into `settings`
// (paper, orientation and duplex when not 0; copies and resolutions when positive).
void mergeDeviceMode(DEVMODEA *settings, const DEVMODEA *input);

// The printer name of the profile's default entry ("" when there is none).
std::string profileDefaultPrinter(const PrinterList &printers);

// A new printer device context for a printer with a device mode (null: the defaults).
HDC createPrinterDC(const PrinterInfo &info, const DEVMODEA *mode);

// GlobalAlloc and friends without a trace line, for the layer's own use.
HGLOBAL globalAlloc(UINT flags, SIZE_T bytes);
LPVOID globalLock(HGLOBAL block);
BOOL globalUnlock(HGLOBAL block);
HGLOBAL globalFree(HGLOBAL block);
SIZE_T globalSize(HGLOBAL block);

// What the test-only calls of quorvel_platform_test.h reach.
int lastCupsJob();
void setCupsEnabled(bool enabled);
bool lastPrintDialogRecord(PRINTDLGA *copy);
int liveGlobalBlockCount();

// The device mode in trace form: dm(size,extra,fields,orientation,paper,duplex,quality,yres).
std::string describeDeviceMode(const DEVMODEA *mode);

}  // namespace qpl
