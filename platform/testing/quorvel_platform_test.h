// SPDX-License-Identifier: MIT
/* What only tests need from the Linux layer: printers of their own, CUPS switched off,
 * and a look at what the spooler, the print dialog, memory blocks and drawing objects
 * leave behind.  Not installed; programs that print use quorvel_platform.h alone. */
#ifndef QUORVEL_PLATFORM_TEST_H
#define QUORVEL_PLATFORM_TEST_H

#include "quorvel_platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A printer known only to this process (never to CUPS), with a driver whose behaviour a
 * test chooses.  A zero-filled record gives a well-behaved printer: DM_ORIENTATION,
 * DM_PAPERSIZE, DM_COPIES, DM_PRINTQUALITY, DM_DUPLEX and DM_YRESOLUTION announced,
 * A4 portrait simplex at 600 dpi, no private part, documents dropped at EndDoc. */
typedef struct QPL_TEST_PRINTER {
  DWORD clearFields;       /* dmFields bits that the driver does not announce */
  int driverExtra;         /* bytes of the driver's private part (0 to 60000) */
  int dpi;                 /* the printer's resolution (0: 600) */
  short paperSize;         /* the driver's paper code (0: A4) */
  BOOL failOpen;           /* OpenPrinterA fails */
  BOOL failGetDeviceMode;  /* DocumentPropertiesA with DM_OUT_BUFFER alone fails */
  BOOL failSetDeviceMode;  /* DocumentPropertiesA with DM_IN_BUFFER fails */
  BOOL failCreateDC;       /* PrintDlgA makes no device context for it */
  BOOL failResetDC;        /* ResetDCA leaves the device context as it was */
  const char *outputFile;  /* EndDoc writes the PDF here when DOCINFOA names no file */
} QPL_TEST_PRINTER;

/* Registers (or replaces) a test printer; it is listed in the profile's "devices" section
 * as "NAME=quorvel,TEST:NAME".  Non-zero on success. */
QPL_API BOOL AddTestPrinter(const char *name, const QPL_TEST_PRINTER *options);
QPL_API BOOL RemoveTestPrinter(const char *name);
/* Whether CUPS destinations count as printers (default on; QUORVEL_CUPS=0 turns it off). */
QPL_API void SetCupsEnabled(BOOL enabled);
/* A copy of the record as the last PrintDlgA call received it; non-zero when there was one. */
QPL_API BOOL GetLastPrintDialogRecord(PRINTDLGA *copy);
/* GlobalAlloc blocks not yet freed. */
QPL_API int GetLiveGlobalBlockCount(void);
/* The CUPS job number of the last document that EndDoc handed to CUPS (0: none). */
QPL_API int GetLastCupsJob(void);
/* Drawing objects created and not yet deleted (stock objects never count). */
QPL_API int GetLiveObjectCount(void);

#ifdef __cplusplus
}
#endif

#endif
