// SPDX-License-Identifier: MIT
// What the profile, spooler, dialog and printer device contexts share.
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

// A printer that the layer knows: a CUPS destination or a test printer of this process.
struct PrinterInfo {
  std::string name;
  bool test = false;
  bool cupsPdf = false;     // a cups-pdf queue: its files keep the laid-out sheet size
  QPL_TEST_PRINTER options{};  // for test printers; defaults for CUPS destinations
  std::string outputFile;      // test printers: where finished documents go ("" drops them)
};

// Looks a printer up by name (test printers first, then CUPS).  False when unknown.
bool findPrinter(const std::string &name, PrinterInfo *info);
// Names of all known printers, test printers first.
std::vector<std::string> printerNames();
// The CUPS default destination, or "" when CUPS has none or is switched off.
std::string cupsDefaultPrinter();
// The "devices" entry text for a printer ("quorvel,CUPS:NAME" or "quorvel,TEST:NAME").
std::string devicesEntry(const PrinterInfo &info);

// The driver's device mode for a printer: its defaults, dmSize + dmDriverExtra bytes.
std::vector<unsigned char> defaultDeviceMode(const PrinterInfo &info);
// Whether the driver accepts a device mode's settings (known paper, orientation, duplex).
bool deviceModeValid(const DEVMODEA *mode);

// The printer name of the profile's default entry ("" when there is none).
std::string profileDefaultPrinter();

// A new printer device context for a printer with a device mode (null: the defaults).
HDC createPrinterDC(const PrinterInfo &info, const DEVMODEA *mode);

// GlobalAlloc and friends without a trace line, for the layer's own use.
HGLOBAL globalAlloc(UINT flags, SIZE_T bytes);
LPVOID globalLock(HGLOBAL block);
BOOL globalUnlock(HGLOBAL block);
HGLOBAL globalFree(HGLOBAL block);
SIZE_T globalSize(HGLOBAL block);

// The device mode in trace form: dm(size,extra,fields,orientation,paper,duplex,quality,yres).
std::string describeDeviceMode(const DEVMODEA *mode);

}  // namespace qpl
