// SPDX-License-Identifier: MIT
// startdoc01: starts a print job on a device context under a document name.
#include <cstring>

#include "frame/platform_api.h"
#include "quorvel.h"

static_assert(sizeof(void *) != 4 || sizeof(DOCINFOA) == 20, "DOCINFOA must be 20 bytes");

extern "C" QUORVEL_API int QUORVEL_CALL startdoc01(HDC hdc, const char *docName) {
  DOCINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.lpszDocName = docName;
  return StartDocA(hdc, &info);
}
