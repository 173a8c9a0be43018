// SPDX-License-Identifier: MIT
// The print dialog.  PD_RETURNDEFAULT answers at once for the profile's default printer;
// otherwise the installed dialog provider plays the user (there are no windows here), and
// without one the dialog fails.  Either way hDevMode and hDevNames receive GlobalAlloc'd
// blocks that the caller releases, and PD_RETURNDC adds a printer device context.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

// The dialog's error codes.
constexpr DWORD kStructSize = 0x0001;
constexpr DWORD kDialogFailure = 0xFFFF;
constexpr DWORD kCreateDCFailure = 0x100A;
constexpr DWORD kNoDefaultPrinter = 0x1008;
constexpr DWORD kReturnDefaultFailure = 0x1009;
constexpr DWORD kPrinterNotFound = 0x100B;

// Guards the five variables below. It is not recursive, so PrintDlgA copies the provider and its
// context out and unlocks before calling it; a provider may then call SetPrintDialogProvider or
// CommDlgExtendedError without deadlock.
std::mutex dialogMutex;
DWORD lastError = 0;
PrintDialogProvider provider = nullptr;
void *providerContext = nullptr;
PRINTDLGA lastRecord;
bool haveLastRecord = false;

// Takes dialogMutex itself, so it must not be called with the lock held. Its constant FALSE lets a
// caller record the error and leave in one statement.
BOOL fail(DWORD error) {
  std::lock_guard<std::mutex> lock(dialogMutex);
  lastError = error;
  return FALSE;
}

HGLOBAL blockWith(const void *bytes, size_t size) {
  HGLOBAL block = globalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  if (void *place = globalLock(block)) {
    std::memcpy(place, bytes, size);
    globalUnlock(block);
  }
  return block;
}

// DEVNAMES followed by the driver, device and port strings.
HGLOBAL devNamesBlock(const PrinterInfo &info) {
  std::string driver = "quorvel";
  std::string port = devicesEntry(info).substr(driver.size() + 1);
  std::vector<char> bytes(sizeof(DEVNAMES));
  // Returns where the string starts, counted from the start of the block because the header's room
  // is already reserved. With an 8-byte DEVNAMES the driver lands at 8 and, being seven characters
  // and a terminator, puts the device at 16; a six-letter device name puts the port at 23.
  auto append = [&bytes](const std::string &text) {
    WORD offset = static_cast<WORD>(bytes.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back('\0');
    return offset;
  };
  DEVNAMES names;
  names.wDriverOffset = append(driver);
  names.wDeviceOffset = append(info.name);
  names.wOutputOffset = append(port);
  names.wDefault = 0;
  // The header goes in last, since its offsets are known only once the strings are appended.
  std::memcpy(bytes.data(), &names, sizeof names);
  return blockWith(bytes.data(), bytes.size());
}

// The device mode in a block, when it is a whole and valid one for this driver.
std::vector<unsigned char> deviceModeFrom(HGLOBAL block, const PrinterInfo &info) {
  std::vector<unsigned char> defaults = defaultDeviceMode(info);
  if (!block) return defaults;
  SIZE_T size = globalSize(block);
  const auto *mode = static_cast<const DEVMODEA *>(globalLock(block));
  std::vector<unsigned char> result = defaults;
  // The order matters: the block must be large enough for a DEVMODEA before dmSize and
  // dmDriverExtra are read from it. A block that fails any test is ignored, and the printer's
  // defaults are returned.
  if (mode && size >= sizeof(DEVMODEA) && mode->dmSize == sizeof(DEVMODEA) &&
      size >= static_cast<SIZE_T>(mode->dmSize) + mode->dmDriverExtra && deviceModeValid(mode))
    mergeDeviceMode(reinterpret_cast<DEVMODEA *>(result.data()), mode);
  if (mode) globalUnlock(block);
  return result;
}

}  // namespace
}  // namespace qpl

using namespace qpl;

extern "C" QPL_API BOOL PrintDlgA(LPPRINTDLGA record) {
  if (!record) {
    TraceLine("PrintDlgA").word("null");
    return fail(kStructSize);
  }
  TraceLine("PrintDlgA").word([&] {
    return "pd(" + std::to_string(record->lStructSize) + "," + std::to_string(record->Flags) +
           "," + (record->hDevMode ? "ptr" : "null") + "," +
           (record->hDevNames ? "ptr" : "null") + ")";
  });
  PrintDialogProvider currentProvider;
  void *context;
  {
    std::lock_guard<std::mutex> lock(dialogMutex);
    // Copied before the size check and before any handle is replaced, so a rejected record is kept
    // too, with the handles as the caller passed them.
    lastRecord = *record;
    haveLastRecord = true;
    // A cancelled dialog returns FALSE without calling fail, so this zero is what tells
    // cancellation from an error.
    lastError = 0;
    currentProvider = provider;
    context = providerContext;
  }
  if (record->lStructSize != sizeof(PRINTDLGA)) return fail(kStructSize);

  PrinterList printers;
  const PrinterInfo *printer = nullptr;
  std::vector<unsigned char> mode;
  if (record->Flags & PD_RETURNDEFAULT) {
    if (record->hDevMode || record->hDevNames) return fail(kReturnDefaultFailure);
    printer = printers.find(profileDefaultPrinter(printers));
    if (!printer) return fail(kNoDefaultPrinter);
    mode = defaultDeviceMode(*printer);
    record->hDevMode = blockWith(mode.data(), mode.size());
  } else {
    if (!currentProvider) return fail(kDialogFailure);
    std::string name = profileDefaultPrinter(printers);
    // The caller's device mode names the printer only when the profile has no default. strnlen
    // bounds the read because dmDeviceName may fill its array without a terminator.
    if (name.empty() && record->hDevMode) {
      if (const auto *given = static_cast<const DEVMODEA *>(globalLock(record->hDevMode))) {
        name.assign(reinterpret_cast<const char *>(given->dmDeviceName),
                    strnlen(reinterpret_cast<const char *>(given->dmDeviceName), CCHDEVICENAME));
        globalUnlock(record->hDevMode);
      }
    }
    printer = printers.find(name);
    if (!printer) return fail(kNoDefaultPrinter);
    if (!record->hDevMode) {
      std::vector<unsigned char> defaults = defaultDeviceMode(*printer);
      record->hDevMode = blockWith(defaults.data(), defaults.size());
    }
    char chosen[256] = {0};
    if (!currentProvider(record, printer->name.c_str(), chosen, context))
      return FALSE;  // cancelled
    chosen[sizeof chosen - 1] = '\0';
    // An empty answer or the same name keeps the proposed printer.
    if (chosen[0] && printer->name != chosen) {
      printer = printers.find(chosen);
      if (!printer) return fail(kPrinterNotFound);
      // Another printer starts from its own driver's settings.
      mode = defaultDeviceMode(*printer);
      // This may free the block the caller passed in, so the caller must take the handle from the
      // record afterwards.
      if (record->hDevMode) globalFree(record->hDevMode);
      record->hDevMode = blockWith(mode.data(), mode.size());
    } else {
      // Read back from the record, because the provider may have edited or replaced the block.
      mode = deviceModeFrom(record->hDevMode, *printer);
    }
  }
  if (record->hDevNames) globalFree(record->hDevNames);
  record->hDevNames = devNamesBlock(*printer);

  if (record->Flags & PD_RETURNDC) {
    record->hDC = printer->settings.failCreateDC
                      ? nullptr
                      : createPrinterDC(*printer, reinterpret_cast<const DEVMODEA *>(mode.data()));
    if (!record->hDC) return fail(kCreateDCFailure);
  }
  return TRUE;
}

extern "C" QPL_API DWORD CommDlgExtendedError(void) {
  TraceLine("CommDlgExtendedError");
  std::lock_guard<std::mutex> lock(dialogMutex);
  // Reading does not clear the code; it stands until the next PrintDlgA call with a record resets
  // it or another failure overwrites it.
  return lastError;
}

extern "C" QPL_API void SetPrintDialogProvider(PrintDialogProvider newProvider, void *context) {
  TraceLine("SetPrintDialogProvider").word(newProvider ? "ptr" : "null");
  std::lock_guard<std::mutex> lock(dialogMutex);
  // Both change under one lock, so no dialog pairs a new provider with an old context. A dialog
  // already running keeps its copies, so the old context must outlive it.
  provider = newProvider;
  providerContext = context;
}

bool qpl::lastPrintDialogRecord(PRINTDLGA *copy) {
  std::lock_guard<std::mutex> lock(dialogMutex);
  if (!copy || !haveLastRecord) return false;
  *copy = lastRecord;
  return true;
}
