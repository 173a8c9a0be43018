// SPDX-License-Identifier: MIT
/* A program that draws: it includes the Linux layer's header for the page calls and
 * quorvel.h for the overlay, in the order QUORVEL_PLATFORM_FIRST says, and checks that a
 * filled rectangle lands on the pixels its position in tenths of a millimetre names. */
#ifdef QUORVEL_PLATFORM_FIRST
#include "quorvel_platform.h"
#include "quorvel.h"
#else
#include "quorvel.h"
#include "quorvel_platform.h"
#endif

#include <stdio.h>
#include <stdlib.h>

int main(void) {
  /* 254 dpi: one pixel a tenth of a millimetre. */
  HDC page = CreatePageDC(400, 300, 254, 254);
  int width = 0, height = 0, stride = 0, ok;
  const uint32_t *pixels;
  if (!page) {
    fprintf(stderr, "FAIL no page\n");
    return EXIT_FAILURE;
  }
  /* Red fill and red outline, 10 mm down and 20 mm across, 5 by 8 mm. */
  overlayrect(page, 100, 200, 150, 280, 255, 0, 0, 255, 0, 0, 0);
  pixels = GetPagePixels(page, &width, &height, &stride);
  ok = pixels && width == 400 && height == 300 &&
       (pixels[120 * (stride / 4) + 240] & 0xFFFFFF) == 0xFF0000 &&  /* inside */
       (pixels[120 * (stride / 4) + 190] & 0xFFFFFF) == 0xFFFFFF &&  /* left of it */
       (pixels[90 * (stride / 4) + 240] & 0xFFFFFF) == 0xFFFFFF;     /* above it */
  DeleteDC(page);
  if (!ok) fprintf(stderr, "FAIL the rectangle is not where it was asked for\n");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
