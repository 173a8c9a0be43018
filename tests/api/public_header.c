// SPDX-License-Identifier: MIT
/* The public header compiles as C, and every function has the documented type. */
/* A declaration of another type must stop the build, not just warn. */
#pragma GCC diagnostic error "-Wincompatible-pointer-types"

#include "quorvel.h"

// The typedefs spell out return type, calling convention and parameters by hand, independently of
// the header, so a changed declaration no longer matches. When an exported function is changed on
// purpose, its typedef here has to change with it.
typedef int (QUORVEL_CALL *BarcodeWriter)(const char *, int, int, int, const char *);
typedef HDC (QUORVEL_CALL *PrinterContext)(const char *, int, int, int, int);
typedef void (QUORVEL_CALL *BitmapOverlay)(HDC, int, int, int, int, const char *);
typedef int (QUORVEL_CALL *LineOverlay)(HDC, int, int, int, int, int, int, int, int);
typedef int (QUORVEL_CALL *PieOverlay)(HDC, int, int, int, int, int, int, int, int, int, int,
                                       int, int, int);
typedef int (QUORVEL_CALL *RectOverlay)(HDC, int, int, int, int, int, int, int, int, int, int,
                                        int);
typedef int (QUORVEL_CALL *RoundRectOverlay)(HDC, int, int, int, int, int, int, int, int, int,
                                             int);
typedef int (QUORVEL_CALL *TextOverlay)(HDC, int, int, const char *, int, int, int,
                                        const char *, int, int, int, int, int, int, int, int,
                                        int);
// Same parameters as TextOverlay, but nothing is returned, so the two text functions cannot share
// a type.
typedef void (QUORVEL_CALL *TextOverlayU)(HDC, int, int, const char *, int, int, int,
                                          const char *, int, int, int, int, int, int, int, int,
                                          int);
typedef int (QUORVEL_CALL *JobStart)(HDC, const char *);
typedef char *(QUORVEL_CALL *CodeBuilder)(const char *, char *);
typedef int (QUORVEL_CALL *PictureWriter)(const char *, const char *);
// The first four parameters are those of BarcodeWriter; the file path gives way to a buffer and
// its size.
typedef int (QUORVEL_CALL *BarcodeBuffer)(const char *, int, int, int, unsigned char *, int);
typedef void (QUORVEL_CALL *MemoryBitmapOverlay)(HDC, int, int, int, int, const unsigned char *,
                                                 int);
typedef int (QUORVEL_CALL *PictureBuffer)(const char *, unsigned char *, int);
typedef int (QUORVEL_CALL *DataFromPartB)(const char *, const char *, char *, int);
// Takes one more input string than DataFromPartB, ahead of the output buffer and its size.
typedef int (QUORVEL_CALL *DataFromFullAddress)(const char *, const char *, const char *, char *,
                                                int);

/* Each initialiser only compiles when the declaration has exactly this type. */
static const struct {
  // Members are filled by position, so their order must be that of the initialiser list. Swapping
  // two of the same type, such as overlaycircle and overlayline, would still compile.
  BarcodeWriter barcode01;
  PrinterContext createdc01;
  BitmapOverlay overlaybmp;
  LineOverlay overlaycircle, overlayline;
  PieOverlay overlaypie;
  RectOverlay overlayrect;
  RoundRectOverlay overlayrrect;
  TextOverlay overlaytext;
  TextOverlayU overlaytextu;
  JobStart startdoc01;
  CodeBuilder yubar00;
  PictureWriter yubar01;
  BarcodeBuffer barcode02;
  MemoryBitmapOverlay overlaybmp02;
  PictureBuffer yubar02;
  DataFromPartB yubardata01, yubardata01u;
  DataFromFullAddress yubardata02, yubardata02u;
} exportsSeenFromC = {barcode01,    createdc01,  overlaybmp,   overlaycircle, overlayline,
                      overlaypie,   overlayrect, overlayrrect, overlaytext,   overlaytextu,
                      startdoc01,   yubar00,     yubar01,      barcode02,     overlaybmp02,
                      yubar02,      yubardata01, yubardata01u, yubardata02,   yubardata02u};

// Returns 1 when the table has room for exactly 20 function pointers. The size counts members, not
// initialisers: a member left without one would be null and still be counted. A new function
// therefore needs a member, an initialiser and a higher number here.
int quorvelPublicHeaderIsC(void) {
  return sizeof exportsSeenFromC == 20 * sizeof(void (*)(void)) &&
         exportsSeenFromC.yubar00 == yubar00;
}
