// SPDX-License-Identifier: MIT
// The print spooler: the printers of all drivers (the printing system's and the test
// printers), OpenPrinterA/ClosePrinter and the driver's device mode (DocumentPropertiesA).
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ascii_case.h"
#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

// Keeps the table of papers, gathers the printers of all drivers into a PrinterList, and gives out
// printer handles that own their settings. OpenPrinterA finds a printer by name, builds its
// default device mode and merges the caller's defaults into it. DocumentPropertiesA then reads or
// changes that device mode through the handle until ClosePrinter frees it. The open handles and
// their numbering are shared state under spoolerMutex. Paper sizes are in tenths of a millimetre,
// so A4 is 2100 by 2970.
const PaperSize kPapers[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794, "na_letter_8.5x11in"},
    {DMPAPER_LEGAL, "Legal", 2159, 3556, "na_legal_8.5x14in"},
    {DMPAPER_A3, "A3", 2970, 4200, "iso_a3_297x420mm"},
    {DMPAPER_A4, "A4", 2100, 2970, "iso_a4_210x297mm"},
    {DMPAPER_A5, "A5", 1480, 2100, "iso_a5_148x210mm"},
    {DMPAPER_B4, "B4 (JIS)", 2570, 3640, "jis_b4_257x364mm"},
    {DMPAPER_B5, "B5 (JIS)", 1820, 2570, "jis_b5_182x257mm"},
    {DMPAPER_ENV_10, "Envelope #10", 1048, 2413, "na_number-10_4.125x9.5in"},
    {DMPAPER_ENV_DL, "Envelope DL", 1100, 2200, "iso_dl_110x220mm"},
    {DMPAPER_ENV_C5, "Envelope C5", 1620, 2290, "iso_c5_162x229mm"},
    {DMPAPER_ENV_C4, "Envelope C4", 2290, 3240, "iso_c4_229x324mm"},
    {DMPAPER_ENV_C6, "Envelope C6", 1140, 1620, "iso_c6_114x162mm"},
    {DMPAPER_JAPANESE_POSTCARD, "Japanese Postcard", 1000, 1480, "jpn_hagaki_100x148mm"},
    {DMPAPER_JENV_KAKU2, "Envelope Kaku 2", 2400, 3320, "jpn_kaku2_240x332mm"},
    {DMPAPER_JENV_CHOU3, "Envelope Chou 3", 1200, 2350, "jpn_chou3_120x235mm"},
    {DMPAPER_JENV_CHOU4, "Envelope Chou 4", 900, 2050, "jpn_chou4_90x205mm"},
    {DMPAPER_JENV_YOU4, "Envelope You 4", 1050, 2350, "jpn_you4_105x235mm"},
};

// A device mode starts with these bits less the printer's clearFields, and mergeDeviceMode takes
// no field outside them.
constexpr DWORD kDriverFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY |
                                DM_DUPLEX | DM_YRESOLUTION;

// Not recursive: printerWord locks it too, so the entry points finish their trace statement before
// they take it.
std::mutex spoolerMutex;

// A handle from OpenPrinterA: the printer and the settings its driver holds for it.
struct PrinterHandle {
  int number;
  // A copy, because the PrinterList that OpenPrinterA searches ends with that call.
  PrinterInfo info;
  // A DEVMODEA followed directly by its dmDriverExtra private bytes. The size stays fixed while
  // the handle is open, since merging touches neither dmSize nor dmDriverExtra.
  std::vector<unsigned char> current;
};
// The key is the address of the object that the entry owns, so erasing the entry also ends the
// handle.
std::map<HANDLE, std::unique_ptr<PrinterHandle>> openPrinters;  // guarded by spoolerMutex
int nextPrinterNumber = 1;

// The caller holds spoolerMutex, and for as long as it uses the result, since ClosePrinter may
// free the object. An unknown handle is only looked up, never dereferenced.
PrinterHandle *handleOf(HANDLE printer) {
  auto found = openPrinters.find(printer);
  return found == openPrinters.end() ? nullptr : found->second.get();
}

std::string printerWord(HANDLE printer) {
  if (!printer) return "null";
  std::lock_guard<std::mutex> lock(spoolerMutex);
  PrinterHandle *handle = handleOf(printer);
  return handle ? "printer#" + std::to_string(handle->number) : "invalid#printer";
}

}  // namespace

// Also decides which papers a device mode may name: deviceModeValid refuses a nonzero code that
// has no row here.
const PaperSize *findPaper(int code) {
  for (const PaperSize &paper : kPapers)
    if (paper.code == code) return &paper;
  return nullptr;
}

// The media name must match exactly, the display name in any case: "iso_a4_210x297mm" and "a4"
// both find A4, "ISO_A4_210x297mm" does not.
const PaperSize *findPaperByMedia(const char *media) {
  for (const PaperSize &paper : kPapers)
    if (std::strcmp(media, paper.media) == 0 || ascii::equalIgnoringCase(media, paper.name)) return &paper;
  return nullptr;
}

// The order matters: PrinterList::find takes the first match, so a test printer hides a system
// printer of the same name.
const std::vector<const PrinterDriver *> &printerDrivers() {
  static const std::vector<const PrinterDriver *> drivers = {&testPrinterDriver,
                                                             &cupsPrinterDriver};
  return drivers;
}

// Asks the drivers once per list. A printer added afterwards shows up only in a new PrinterList.
void PrinterList::load() const {
  if (loaded_) return;
  loaded_ = true;
  for (const PrinterDriver *driver : printerDrivers()) {
    std::string defaultName;
    driver->listPrinters(&printers_, &defaultName);
    // The first driver that names a default wins.
    if (defaultName_.empty()) defaultName_ = defaultName;
  }
}

// The result points into this list and must not outlive it.
const PrinterInfo *PrinterList::find(const std::string &name) const {
  if (name.empty()) return nullptr;
  load();
  for (const PrinterInfo &info : printers_)
    if (ascii::equalIgnoringCase(info.name, name)) return &info;
  return nullptr;
}

std::vector<std::string> PrinterList::names() const {
  load();
  std::vector<std::string> names;
  for (const PrinterInfo &info : printers_) names.push_back(info.name);
  return names;
}

// Also null when the default's name is not among the listed printers.
const PrinterInfo *PrinterList::systemDefault() const {
  load();
  return defaultName_.empty() ? nullptr : find(defaultName_);
}

std::string devicesEntry(const PrinterInfo &info) {
  return std::string("quorvel,") + info.driver->port + ":" + info.name;
}

std::vector<unsigned char> defaultDeviceMode(const PrinterInfo &info) {
  int extra = info.settings.driverExtra;
  if (extra < 0) extra = 0;
  if (extra > kMaxDriverExtra) extra = kMaxDriverExtra;
  // Zero-filled, so members not set below read as 0 and the device name keeps its terminator.
  std::vector<unsigned char> bytes(sizeof(DEVMODEA) + static_cast<size_t>(extra), 0);
  auto *mode = reinterpret_cast<DEVMODEA *>(bytes.data());
  // Copies at most CCHDEVICENAME - 1 characters; a longer name is cut.
  std::strncpy(reinterpret_cast<char *>(mode->dmDeviceName), info.name.c_str(),
               CCHDEVICENAME - 1);
  mode->dmSpecVersion = 0x0401;
  mode->dmDriverVersion = 1;
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmDriverExtra = static_cast<WORD>(extra);
  // A cleared field still gets a value below, but without its bit mergeDeviceMode will not change
  // it.
  mode->dmFields = kDriverFields & ~info.settings.clearFields;
  mode->dmOrientation = DMORIENT_PORTRAIT;
  mode->dmPaperSize = info.settings.paperSize ? info.settings.paperSize : DMPAPER_A4;
  mode->dmCopies = 1;
  int dpi = info.settings.dpi > 0 ? info.settings.dpi : kDefaultPrinterDpi;
  mode->dmPrintQuality = static_cast<short>(dpi);
  mode->dmYResolution = static_cast<short>(dpi);
  mode->dmDuplex = DMDUP_SIMPLEX;
  // The private part: a signature, then a byte pattern.
  unsigned char *extraBytes = bytes.data() + sizeof(DEVMODEA);
  // Bytes 0 to 3 spell QPLD and later ones hold their index modulo 256: byte 4 is 4, byte 256
  // would be 0. Fewer than four bytes hold only the start of the signature.
  for (int i = 0; i < extra; ++i) extraBytes[i] = static_cast<unsigned char>(i < 4 ? "QPLD"[i] : i);
  return bytes;
}

// The size must reach up to dmFormName, which takes in every member that mergeDeviceMode reads, so
// a shorter structure without the later members passes. Only flagged fields are checked, and 0
// passes as "not given". Copies and resolutions are not checked here because the merge skips
// values that are not positive.
bool deviceModeValid(const DEVMODEA *mode) {
  if (!mode || mode->dmSize < offsetof(DEVMODEA, dmFormName)) return false;
  if ((mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize != 0 && !findPaper(mode->dmPaperSize))
    return false;
  if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation != 0 &&
      mode->dmOrientation != DMORIENT_PORTRAIT && mode->dmOrientation != DMORIENT_LANDSCAPE)
    return false;
  if ((mode->dmFields & DM_DUPLEX) && mode->dmDuplex != 0 &&
      (mode->dmDuplex < DMDUP_SIMPLEX || mode->dmDuplex > DMDUP_HORIZONTAL))
    return false;
  return true;
}

// Takes a field only when both sides flag it and the input holds a usable value. With paper A5 and
// copies 0 both flagged, the paper changes and the copies stay. The input must have passed
// deviceModeValid, since paper, orientation and duplex are copied without a range check.
void mergeDeviceMode(DEVMODEA *settings, const DEVMODEA *input) {
  DWORD fields = settings->dmFields & input->dmFields;
  if ((fields & DM_PAPERSIZE) && input->dmPaperSize) settings->dmPaperSize = input->dmPaperSize;
  if ((fields & DM_ORIENTATION) && input->dmOrientation)
    settings->dmOrientation = input->dmOrientation;
  if ((fields & DM_DUPLEX) && input->dmDuplex) settings->dmDuplex = input->dmDuplex;
  if ((fields & DM_COPIES) && input->dmCopies > 0) settings->dmCopies = input->dmCopies;
  if ((fields & DM_PRINTQUALITY) && input->dmPrintQuality > 0)
    settings->dmPrintQuality = input->dmPrintQuality;
  if ((fields & DM_YRESOLUTION) && input->dmYResolution > 0)
    settings->dmYResolution = input->dmYResolution;
}

// The order is size, private size, fields, orientation, paper, duplex, print quality, vertical
// resolution.
std::string describeDeviceMode(const DEVMODEA *mode) {
  if (!mode) return "null";
  return "dm(" + std::to_string(mode->dmSize) + "," + std::to_string(mode->dmDriverExtra) + "," +
         std::to_string(mode->dmFields) + "," + std::to_string(mode->dmOrientation) + "," +
         std::to_string(mode->dmPaperSize) + "," + std::to_string(mode->dmDuplex) + "," +
         std::to_string(mode->dmPrintQuality) + "," + std::to_string(mode->dmYResolution) + ")";
}

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API BOOL OpenPrinterA(LPSTR name, HANDLE *printer, LPPRINTER_DEFAULTSA defaults) {
  TraceLine("OpenPrinterA").str(name).word(printer ? "ptr" : "null")
      .word(defaults ? "ptr" : "null");
  if (!printer) return FALSE;
  *printer = nullptr;
  PrinterList printers;
  const PrinterInfo *info = name ? printers.find(name) : nullptr;
  if (!info || info->settings.failOpen) return FALSE;
  auto handle = std::make_unique<PrinterHandle>();
  handle->info = *info;
  handle->current = defaultDeviceMode(*info);
  // Defaults that fail the check are ignored: the printer still opens, with its driver's own
  // settings.
  if (defaults && defaults->pDevMode && deviceModeValid(defaults->pDevMode))
    mergeDeviceMode(reinterpret_cast<DEVMODEA *>(handle->current.data()), defaults->pDevMode);
  // Taken only now, because listing the printers and building the handle touch nothing shared
  // here.
  std::lock_guard<std::mutex> lock(spoolerMutex);
  handle->number = nextPrinterNumber++;
  // Read before the move, which leaves the local pointer null.
  HANDLE key = handle.get();
  openPrinters[key] = std::move(handle);
  *printer = key;
  return TRUE;
}

extern "C" QPL_API BOOL ClosePrinter(HANDLE printer) {
  TraceLine("ClosePrinter").word([&] { return printerWord(printer); });
  std::lock_guard<std::mutex> lock(spoolerMutex);
  // A null or unknown handle erases nothing and answers FALSE.
  return openPrinters.erase(printer) ? TRUE : FALSE;
}

// Mode 0 answers the size of the device mode; DM_IN_BUFFER merges the fields of the input
// that the driver supports into its settings (after checking them); DM_OUT_BUFFER writes
// the settings, the private part included.  IDOK on success, -1 on failure.
extern "C" QPL_API LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName,
                                            PDEVMODEA output, PDEVMODEA input, DWORD mode) {
  TraceLine("DocumentPropertiesA")
      .word(window ? "ptr" : "null")
      .word([&] { return printerWord(printer); })
      .str(deviceName).word(output ? "ptr" : "null")
      .word([&] { return describeDeviceMode(input); })
      .num(mode);
  // Held to the end, because the settings are used in place inside the map's entry.
  std::lock_guard<std::mutex> lock(spoolerMutex);
  PrinterHandle *handle = handleOf(printer);
  if (!handle) return -1;
  std::vector<unsigned char> &current = handle->current;
  // Answered before the failure switches, so the size is available even from a printer set to
  // fail.
  if (mode == 0) return static_cast<LONG>(current.size());
  const DriverSettings &driver = handle->info.settings;
  if (mode & DM_IN_BUFFER) {
    // Refuses before anything is merged, so a bad input leaves the settings as they were.
    if (driver.failSetDeviceMode || !input || !deviceModeValid(input)) return -1;
    auto *settings = reinterpret_cast<DEVMODEA *>(current.data());
    mergeDeviceMode(settings, input);
    // The private part comes back as the input had it when it is of this driver's size.
    if (input->dmDriverExtra == settings->dmDriverExtra && input->dmSize == settings->dmSize)
      std::memmove(current.data() + sizeof(DEVMODEA),
                   reinterpret_cast<const unsigned char *>(input) + input->dmSize,
                   settings->dmDriverExtra);
  } else if (driver.failGetDeviceMode) {
    // Applies only without DM_IN_BUFFER; a call that both sets and gets depends on
    // failSetDeviceMode alone.
    return -1;
  }
  // Runs after the merge, so a call with both flags gets the merged settings. The output must have
  // room for the size that mode 0 answers.
  if (mode & DM_OUT_BUFFER) {
    if (!output) return -1;
    std::memmove(output, current.data(), current.size());
  }
  return IDOK;
}
