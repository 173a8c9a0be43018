// Placeholder bodies so that the library links while the overlays are written.
#include "quorvel.h"

extern "C" {
// Exports overlay entry points with C linkage whose bodies ignore their arguments and leave the
// device context untouched. The bitmap, shape and text overlay sources define the same names with
// drawing bodies, so one library can link either these or those, not both.
QUORVEL_API void QUORVEL_CALL overlaybmp(HDC, int, int, int, int, const char *) {}
// Zero is also what DeleteObject gives on failure, and the drawing version returns that result.
QUORVEL_API int QUORVEL_CALL overlaycircle(HDC, int, int, int, int, int, int, int, int) { return 0; }
QUORVEL_API int QUORVEL_CALL overlayline(HDC, int, int, int, int, int, int, int, int) { return 0; }
QUORVEL_API int QUORVEL_CALL overlaypie(HDC, int, int, int, int, int, int, int, int, int, int, int,
                                        int, int) { return 0; }
QUORVEL_API int QUORVEL_CALL overlayrect(HDC, int, int, int, int, int, int, int, int, int, int,
                                         int) { return 0; }
QUORVEL_API int QUORVEL_CALL overlayrrect(HDC, int, int, int, int, int, int, int, int, int, int) {
  return 0;
}
QUORVEL_API int QUORVEL_CALL overlaytext(HDC, int, int, const char *, int, int, int, const char *,
                                         int, int, int, int, int, int, int, int, int) { return 0; }
QUORVEL_API void QUORVEL_CALL overlaytextu(HDC, int, int, const char *, int, int, int,
                                           const char *, int, int, int, int, int, int, int, int,
                                           int) {}
}
