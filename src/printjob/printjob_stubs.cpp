// Placeholder bodies so that the library links while the print job set-up is written.
#include "quorvel.h"

extern "C" {
QUORVEL_API HDC QUORVEL_CALL createdc01(const char *, int, int, int, int) { return nullptr; }
QUORVEL_API int QUORVEL_CALL startdoc01(HDC, const char *) { return 0; }
}
