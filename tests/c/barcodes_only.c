// SPDX-License-Identifier: MIT
/* A program that only makes barcodes: it includes quorvel.h and nothing of the Linux
 * layer, after X11's <X11/Xmd.h> (which has a BOOL of its own) when QUORVEL_XMD_FIRST is
 * set.  It checks each result against known values and exits 0 only when all match.
 *   barcodes_only [FOLDER]    writes its two pictures into FOLDER (default: here) */
#ifdef QUORVEL_XMD_FIRST
#include <X11/Xmd.h>
#endif
#include "quorvel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef QUORVEL_XMD_FIRST
/* The caller's own BOOL is the one in force. */
typedef char BoolIsXmdsOwn[sizeof(BOOL) == 1 ? 1 : -1];
#endif

static int failures = 0;

static void expect(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "FAIL %s\n", what);
    ++failures;
  }
}

static long fileBytes(const char *path, unsigned char *into, long capacity) {
  FILE *f = fopen(path, "rb");
  long n;
  if (!f) return -1;
  n = (long)fread(into, 1, (size_t)capacity, f);
  fclose(f);
  return n;
}

int main(int argc, char **argv) {
  const char *folder = argc > 1 ? argv[1] : ".";
  char customerPath[4096], eanPath[4096];
  char code[23];
  static unsigned char file[8192], memory[8192];
  long size;
  int needed, check;

  snprintf(customerPath, sizeof customerPath, "%s/customer.bmp", folder);
  snprintf(eanPath, sizeof eanPath, "%s/ean13.bmp", folder);

  memset(code, ' ', 22);
  code[22] = '\0';
  yubar00("2630023-3-1-1", code);
  expect(strcmp(code, "2630023-3-1-1ddddddd3") == 0, "yubar00 gives the known code string");

  expect(yubar01("2630023-3-1-1", customerPath) == 0, "yubar01 writes the customer barcode");
  size = fileBytes(customerPath, file, sizeof file);
  expect(size == 1070 && file[0] == 'B' && file[1] == 'M', "the customer barcode is a 1070-byte BMP");
  expect(yubar01("263-0o23", customerPath) == -2, "yubar01 refuses a lower-case letter");

  check = barcode01("490123456789", 2, 60, 5, eanPath);
  expect(check == 4, "barcode01 returns the check digit 4");
  size = fileBytes(eanPath, file, sizeof file);
  needed = barcode02("490123456789", 2, 60, 5, NULL, 0);
  expect(needed > 0 && size == needed, "barcode02 needs the file's size");
  expect(barcode02("490123456789", 2, 60, 5, memory, (int)sizeof memory) == 4 &&
             memcmp(memory, file, (size_t)size) == 0,
         "barcode02 gives the file's bytes");

  if (failures == 0) printf("%s %d\n", code, check);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
