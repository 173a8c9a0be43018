/* The public header compiles as C, and every function has the documented type. */
#include "quorvel.h"

typedef int (QUORVEL_CALL *BarcodeWriter)(const char *, int, int, int, const char *);
typedef char *(QUORVEL_CALL *CodeBuilder)(const char *, char *);
typedef int (QUORVEL_CALL *PictureWriter)(const char *, const char *);

static BarcodeWriter const ean13Writer = barcode01;
static CodeBuilder const codeBuilder = yubar00;
static PictureWriter const customerWriter = yubar01;

int quorvelPublicHeaderIsC(void) {
  return ean13Writer != 0 && codeBuilder != 0 && customerWriter != 0 && overlaybmp != 0 &&
         overlaycircle != 0 && overlayline != 0 && overlaypie != 0 && overlayrect != 0 &&
         overlayrrect != 0 && overlaytext != 0 && overlaytextu != 0 && createdc01 != 0 &&
         startdoc01 != 0;
}
