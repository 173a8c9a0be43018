// Placeholder bodies so that the library links while the barcode writers are written.
#include "quorvel.h"

extern "C" {
QUORVEL_API int QUORVEL_CALL barcode01(const char *, int, int, int, const char *) { return -1; }
QUORVEL_API char *QUORVEL_CALL yubar00(const char *, char *code) { return code; }
QUORVEL_API int QUORVEL_CALL yubar01(const char *, const char *) { return -1; }
}
