// SPDX-License-Identifier: MIT
// The calls that let tests look into the layer (quorvel_platform_test.h): they read what
// the spooler, the dialog and the memory blocks keep anyway, and switch CUPS off.
#include "printing.h"
#include "quorvel_platform_test.h"
#include "trace.h"

using namespace qpl;

extern "C" QPL_API void SetCupsEnabled(BOOL enabled) {
  TraceLine("SetCupsEnabled").num(enabled);
  setCupsEnabled(enabled != FALSE);
}

extern "C" QPL_API int GetLastCupsJob(void) { return lastCupsJob(); }

extern "C" QPL_API BOOL GetLastPrintDialogRecord(PRINTDLGA *copy) {
  return lastPrintDialogRecord(copy) ? TRUE : FALSE;
}

extern "C" QPL_API int GetLiveGlobalBlockCount(void) { return liveGlobalBlockCount(); }
