// SPDX-License-Identifier: MIT
// createdc01: a printer device context with paper size, orientation and duplex adjusted,
// made through the print dialog (silently for the default printer, or shown to the user).
// A named printer becomes the user's default printer for the length of the call only; a
// mutex shared by all programs of the user keeps two calls from swapping the default at
// once, so that neither takes the other's temporary entry for the user's own.
#include <cstdlib>
#include <cstring>

#include "frame/platform_api.h"
#include "printjob/print_job_memory.h"
#include "quorvel.h"

// The dialog record has the 32-bit layout of 66 bytes that the print dialog expects there.
static_assert(sizeof(void *) != 4 || sizeof(PRINTDLGA) == 66, "PRINTDLGA must be 66 bytes");

namespace quorvel {
namespace {

constexpr DWORD kProfileReadSize = 250;      // every profile read: at most 249 characters
constexpr std::size_t kWorkingSize = 255;    // printerEntry and temporaryDefault
constexpr std::size_t kDeviceModeSize = 8192;
const char kMissing[] = "error";             // what a read of a missing key yields
const char kSwapMutexName[] = "quorvel-default-printer";

// The records that live as long as the module, reused by every call.
char savedDefaultDevice[256];
alignas(8) unsigned char deviceModeBuffer[kDeviceModeSize];
char deviceName[256];
PRINTDLGA printDialogRecord;

// Whether "windows" "device" exists at all, right after savedDefaultDevice was read: a
// read that yields the word "error" is asked again with an empty default, which tells a
// missing key from an entry of that text.
bool defaultEntryExists() {
  if (std::strcmp(savedDefaultDevice, kMissing) != 0) return true;
  char probe[8] = {0};
  GetProfileStringA("windows", "device", "", probe, sizeof probe);
  return probe[0] != '\0';
}

void restoreDefault(bool existed) {
  WriteProfileStringA("windows", "device", existed ? savedDefaultDevice : nullptr);
}

std::size_t deviceModeBytes(const DEVMODEA *mode) {
  return static_cast<std::size_t>(mode->dmSize) + mode->dmDriverExtra;
}

// Asks the driver for the current device mode, adjusts it and gives it back.  The device
// mode lands in deviceModeBuffer, or in a heap block of the driver's size when it does not
// fit there (then *heapBlock holds it).  Null when the driver refuses or memory is short.
DEVMODEA *adjustedDeviceMode(HANDLE printer, HWND window, int paperSize, int orientation,
                             int duplex, void **heapBlock) {
  *heapBlock = nullptr;
  LONG needed = DocumentPropertiesA(window, printer, deviceName, nullptr, nullptr, 0);
  if (needed <= 0) return nullptr;
  std::size_t capacity = kDeviceModeSize;
  DEVMODEA *mode = reinterpret_cast<DEVMODEA *>(deviceModeBuffer);
  if (static_cast<std::size_t>(needed) > kDeviceModeSize) {
    *heapBlock = printJobAlloc(static_cast<std::size_t>(needed));
    if (!*heapBlock) return nullptr;
    capacity = static_cast<std::size_t>(needed);
    mode = static_cast<DEVMODEA *>(*heapBlock);
  }

  if (DocumentPropertiesA(window, printer, deviceName, mode, nullptr, DM_OUT_BUFFER) != IDOK)
    return nullptr;
  // A driver whose device mode is larger than it said cannot be worked with safely.
  if (deviceModeBytes(mode) > capacity) return nullptr;

  if ((mode->dmFields & DM_PAPERSIZE) && paperSize != 0)
    mode->dmPaperSize = static_cast<short>(paperSize & 0xFFFF);
  if ((mode->dmFields & DM_ORIENTATION) && orientation != 0)
    mode->dmOrientation = static_cast<short>(orientation & 0xFFFF);
  if ((mode->dmFields & DM_DUPLEX) && duplex != 0)
    mode->dmDuplex = static_cast<short>(duplex & 0xFFFF);

  if (DocumentPropertiesA(window, printer, deviceName, mode, mode,
                          DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
    return nullptr;
  if (deviceModeBytes(mode) > capacity) return nullptr;
  return mode;
}

// A movable block with a copy of the whole device mode, as the dialog takes it.
HGLOBAL deviceModeBlock(const DEVMODEA *mode) {
  std::size_t bytes = deviceModeBytes(mode);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  void *place = GlobalLock(block);
  if (!place) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(place, mode, bytes);
  GlobalUnlock(block);
  return block;
}

// The dialog leaves blocks behind that nobody reads after the call.
void releaseDialogBlocks() {
  if (printDialogRecord.hDevMode) GlobalFree(printDialogRecord.hDevMode);
  if (printDialogRecord.hDevNames) GlobalFree(printDialogRecord.hDevNames);
  printDialogRecord.hDevMode = nullptr;
  printDialogRecord.hDevNames = nullptr;
}

HDC makeDeviceContext(const DEVMODEA *mode, bool showDialog) {
  if (showDialog) {
    printDialogRecord.hDevMode = deviceModeBlock(mode);
    if (!printDialogRecord.hDevMode) return nullptr;
    BOOL chosen = PrintDlgA(&printDialogRecord);
    HDC result = chosen ? printDialogRecord.hDC : nullptr;
    releaseDialogBlocks();
    return result;
  }
  PrintDlgA(&printDialogRecord);
  releaseDialogBlocks();
  HDC result = printDialogRecord.hDC;
  if (result) ResetDCA(result, mode);
  return result;
}

// Steps after the default entry is settled: open the printer, adjust its device mode,
// make the device context.
HDC createForDeviceName(int paperSize, int orientation, int duplex, bool showDialog) {
  GetProfileStringA("windows", "device", kMissing, deviceName, kProfileReadSize);
  if (char *comma = std::strchr(deviceName, ',')) *comma = '\0';

  HWND window = GetForegroundWindow();
  HANDLE printer = nullptr;
  if (!OpenPrinterA(deviceName, &printer, nullptr)) return nullptr;

  void *heapBlock = nullptr;
  DEVMODEA *mode = adjustedDeviceMode(printer, window, paperSize, orientation, duplex,
                                      &heapBlock);
  ClosePrinter(printer);
  HDC result = mode ? makeDeviceContext(mode, showDialog) : nullptr;
  printJobFree(heapBlock);
  return result;
}

// Makes `entry` the default entry; true when it reads back as written (as far as a read
// of kProfileReadSize can tell).  When it does not, the entry found before is put back.
bool writeTemporaryDefault(const char *entry, bool existed) {
  if (!WriteProfileStringA("windows", "device", entry)) return false;  // nothing changed
  char readBack[256] = {0};
  GetProfileStringA("windows", "device", kMissing, readBack, kProfileReadSize);
  if (std::strncmp(readBack, entry, kProfileReadSize - 1) == 0) return true;
  restoreDefault(existed);
  return false;
}

// Steps 1 to 11 while this process holds the swap mutex.
HDC createWithProfile(const char *printerName, int paperSize, int orientation, int duplex,
                      int showDialog) {
  std::memset(&printDialogRecord, 0, sizeof printDialogRecord);
  printDialogRecord.lStructSize = sizeof(PRINTDLGA);
  printDialogRecord.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC |
                            PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;
  if (showDialog == 0) printDialogRecord.Flags |= PD_RETURNDEFAULT;

  GetProfileStringA("windows", "device", kMissing, savedDefaultDevice, kProfileReadSize);

  bool changed = false;
  bool existed = true;
  if (printerName[0] != '\0') {
    // The entry is put back from savedDefaultDevice: one that fills the whole read may be
    // longer than what was read, and is not swapped out, so that none of it is lost.
    if (std::strlen(savedDefaultDevice) >= kProfileReadSize - 1) return nullptr;
    existed = defaultEntryExists();
    char *printerEntry = static_cast<char *>(printJobAlloc(kWorkingSize));
    char *temporaryDefault = static_cast<char *>(printJobAlloc(kWorkingSize));
    if (!printerEntry || !temporaryDefault) {
      printJobFree(printerEntry);
      printJobFree(temporaryDefault);
      return nullptr;
    }
    GetProfileStringA("devices", printerName, kMissing, printerEntry, kProfileReadSize);
    // The name, the comma and the entry must fit the 254 characters of the composed text.
    bool fits = std::strlen(printerName) + 1 + std::strlen(printerEntry) < kWorkingSize;
    if (std::strcmp(printerEntry, kMissing) == 0 || !fits) {
      printJobFree(printerEntry);
      printJobFree(temporaryDefault);
      return nullptr;
    }
    wsprintfA(temporaryDefault, "%s,%s", printerName, printerEntry);
    bool written = writeTemporaryDefault(temporaryDefault, existed);
    printJobFree(printerEntry);
    printJobFree(temporaryDefault);
    if (!written) return nullptr;
    changed = true;
  }

  HDC result = createForDeviceName(paperSize, orientation, duplex, showDialog != 0);

  if (changed) restoreDefault(existed);
  return result;
}

}  // namespace
}  // namespace quorvel

using namespace quorvel;

extern "C" QUORVEL_API HDC QUORVEL_CALL createdc01(const char *printerName, int paperSize,
                                                   int orientation, int duplex,
                                                   int showDialog) {
  if (!printerName) return nullptr;
  // Held for the whole call: also a call for the default printer must not take another
  // program's temporary entry for the user's default.
  HANDLE swap = CreateMutexA(nullptr, FALSE, kSwapMutexName);
  if (!swap) return nullptr;
  DWORD waited = WaitForSingleObject(swap, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(swap);
    return nullptr;
  }
  HDC result = createWithProfile(printerName, paperSize, orientation, duplex, showDialog);
  ReleaseMutex(swap);
  CloseHandle(swap);
  return result;
}
