// SPDX-License-Identifier: MIT
// SavePagePNG and SavePagePNGLevel: a page in memory written as PNG through libpng.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "device_context.h"
#include "png_writer.h"

using namespace qpl;

namespace {

bool levelOf(int code, PngLevel &level) {
  switch (code) {
    case QPL_PNG_DEFAULT: level = PngLevel::standard; return true;
    case QPL_PNG_FAST: level = PngLevel::fast; return true;
    case QPL_PNG_SMALL: level = PngLevel::small; return true;
  }
  return false;
}

}  // namespace

extern "C" QPL_API BOOL SavePagePNGLevel(HDC hdc, const char *path, int level) {
  DeviceContext *dc = findDeviceContext(hdc);
  PngLevel chosen;
  if (!dc || !path || !*path || !dc->surface || !levelOf(level, chosen) ||
      cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(dc->surface) != CAIRO_FORMAT_RGB24) {
    errno = EINVAL;
    return FALSE;
  }
  cairo_surface_flush(dc->surface);
  std::FILE *out = std::fopen(path, "wb");
  if (!out) return FALSE;
  // The surface's rows are written as they are: no copy of the page is made.
  errno = 0;
  bool ok = writePngRgb24(out, cairo_image_surface_get_data(dc->surface),
                          cairo_image_surface_get_width(dc->surface),
                          cairo_image_surface_get_height(dc->surface),
                          cairo_image_surface_get_stride(dc->surface), pngSettingsFor(chosen));
  int failure = errno ? errno : EIO;
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    failure = errno ? errno : EIO;
  }
  if (ok) return TRUE;
  // No half-written picture is left where a whole one was asked for; a device or a pipe
  // named as the output stays as it is.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
  errno = failure;
  return FALSE;
}

extern "C" QPL_API BOOL SavePagePNG(HDC hdc, const char *path) {
  return SavePagePNGLevel(hdc, path, QPL_PNG_DEFAULT);
}
