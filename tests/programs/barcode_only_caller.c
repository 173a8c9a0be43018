/* SPDX-License-Identifier: MIT */
/* A C program that links libquorvel alone, as a barcode-only caller does.  It makes both
 * barcodes, says which of the drawing libraries are then in the process, asks for a printer
 * (which needs the drawing layer) and says again.  Output lines:
 *   barcodes 0 4            results of yubar02 and barcode02
 *   before layer=0 cairo=0  after the barcodes
 *   after layer=1 cairo=1   after createdc01 */
#include <stdio.h>
#include <string.h>

#include "quorvel.h"

static int mapped(const char *name) {
  FILE *maps = fopen("/proc/self/maps", "r");
  char line[4096];
  int found = 0;
  if (!maps) return -1;
  while (fgets(line, sizeof line, maps))
    if (strstr(line, name)) found = 1;
  fclose(maps);
  return found;
}

int main(void) {
  unsigned char customer[1070], ean13[6206];
  const int a = yubar02("2630023-3-1-1", customer, sizeof customer);
  const int b = barcode02("490123456789", 2, 60, 5, ean13, sizeof ean13);
  printf("barcodes %d %d\n", a, b);
  printf("before layer=%d cairo=%d\n", mapped("libquorvel_platform"), mapped("libcairo"));
  HDC dc = createdc01("no printer of this name", 9, 1, 1, 0);
  printf("after layer=%d cairo=%d dc=%s\n", mapped("libquorvel_platform"), mapped("libcairo"),
         dc ? "yes" : "no");
  return 0;
}
