// SPDX-License-Identifier: MIT
// The test printers: a driver whose printers exist only in this process and behave as a
// test asks (AddTestPrinter in quorvel_platform_test.h).  Their documents go to a file.

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "printing.h"
#include "quorvel_platform_test.h"
#include "trace.h"

namespace qpl {
namespace {

// Keeps a list of printers in memory and serves it to the spooler through testPrinterDriver, whose
// callbacks copy the list out and copy a printed PDF to the printer's output file. AddTestPrinter
// and RemoveTestPrinter change the list, matching names without regard to case. The list is used
// only under testPrintersMutex; printing works on the PrinterInfo it is given and needs no lock.
std::mutex testPrintersMutex;
std::vector<PrinterInfo> testPrinters;  // in the order they were added

// The caller holds testPrintersMutex; adding or erasing a printer can invalidate the iterator.
std::vector<PrinterInfo>::iterator findTestPrinter(const char *name) {
  for (auto it = testPrinters.begin(); it != testPrinters.end(); ++it)
    if (ascii::equalIgnoringCase(it->name, name)) return it;
  return testPrinters.end();
}

// Appends copies and leaves the default name alone, so this driver never supplies the system
// default.
void listTestPrinters(std::vector<PrinterInfo> *printers, std::string *) {
  std::lock_guard<std::mutex> lock(testPrintersMutex);
  printers->insert(printers->end(), testPrinters.begin(), testPrinters.end());
}

bool copyFile(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  // Inserting a buffer without any characters sets the stream's failbit, so an empty source counts
  // as a failure.
  out << in.rdbuf();
  // Flushed here so that a late write error reaches the result; the destructor would drop it.
  return static_cast<bool>(out.flush());
}

// Without an output file the document is discarded and printing succeeds.
bool printToFile(const PrinterInfo &printer, const PrintRequest &request) {
  return printer.outputFile.empty() || copyFile(request.pdfPath, printer.outputFile);
}

}  // namespace

const PrinterDriver testPrinterDriver = {"TEST", listTestPrinters, printToFile};

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API BOOL AddTestPrinter(const char *name, const QPL_TEST_PRINTER *options) {
  TraceLine("AddTestPrinter").str(name).word(options ? "ptr" : "null");
  // A name of 220 bytes is accepted, one of 221 refused.
  if (!name || !*name || std::strchr(name, ',') || std::strchr(name, '=') ||
      std::strlen(name) > 220)
    return FALSE;
  PrinterInfo info;
  info.name = name;
  info.driver = &testPrinterDriver;
  if (options) {
    // Refused here, whereas defaultDeviceMode would clamp it.
    if (options->driverExtra < 0 || options->driverExtra > kMaxDriverExtra) return FALSE;
    // 0 is allowed and becomes A4 in defaultDeviceMode.
    if (options->paperSize && !findPaper(options->paperSize)) return FALSE;
    DriverSettings &settings = info.settings;
    settings.clearFields = options->clearFields;
    settings.driverExtra = options->driverExtra;
    settings.dpi = options->dpi;
    settings.paperSize = options->paperSize;
    settings.failOpen = options->failOpen;
    settings.failGetDeviceMode = options->failGetDeviceMode;
    settings.failSetDeviceMode = options->failSetDeviceMode;
    settings.failCreateDC = options->failCreateDC;
    settings.failResetDC = options->failResetDC;
    if (options->outputFile) info.outputFile = options->outputFile;
  }
  std::lock_guard<std::mutex> lock(testPrintersMutex);
  auto found = findTestPrinter(name);
  // Adding "lab" after "Lab" replaces all its settings and its spelling but keeps its place in the
  // list.
  if (found != testPrinters.end()) *found = info;
  else testPrinters.push_back(info);
  return TRUE;
}

extern "C" QPL_API BOOL RemoveTestPrinter(const char *name) {
  TraceLine("RemoveTestPrinter").str(name);
  if (!name) return FALSE;
  std::lock_guard<std::mutex> lock(testPrintersMutex);
  auto found = findTestPrinter(name);
  if (found == testPrinters.end()) return FALSE;
  // Handles already open keep working, as each has its own copy of the PrinterInfo.
  testPrinters.erase(found);
  return TRUE;
}
