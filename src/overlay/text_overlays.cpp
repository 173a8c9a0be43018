// SPDX-License-Identifier: MIT
// One line of text at a page position, in a font made for the call: 8-bit text as it
// stands, or UTF-8 turned into UTF-16 first.
#include <cstdlib>
#include <cstring>

#include "overlay/overlay_setup.h"
#include "overlay/page_units.h"
#include "quorvel.h"

namespace quorvel {
namespace {

// The font of both text overlays: the height by the vertical resolution and negated (the
// character height, not the cell), the width by the horizontal one; Shift-JIS character
// set, proof quality, fixed pitch of the modern family, whatever the text's encoding.
HFONT createOverlayFont(int rx, int ry, const char *faceName, int fontHeight, int fontWidth,
                        int bold, int italic, int underline, int strikeOut, int escapement,
                        int orientation) {
  return CreateFontA(-pointToDevice(fontHeight, ry), pointToDevice(fontWidth, rx), escapement,
                     orientation, bold ? FW_BOLD : FW_NORMAL, static_cast<DWORD>(italic),
                     static_cast<DWORD>(underline), static_cast<DWORD>(strikeOut),
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                     FIXED_PITCH | FF_MODERN, faceName);
}

// What both text overlays do after the modes, in this order: the character spacing, the
// call's font made and selected (the font it replaced goes to *previous), the text colour.
HFONT selectOverlayFont(HDC hdc, int rx, int ry, int red, int green, int blue,
                        const char *faceName, int fontHeight, int fontWidth, int charExtra,
                        int bold, int italic, int underline, int strikeOut, int escapement,
                        int orientation, HGDIOBJ *previous) {
  SetTextCharacterExtra(hdc, fineToDevice(charExtra, rx));
  HFONT font = createOverlayFont(rx, ry, faceName, fontHeight, fontWidth, bold, italic,
                                 underline, strikeOut, escapement, orientation);
  *previous = SelectObject(hdc, font);
  SetTextColor(hdc, packColour(red, green, blue));
  return font;
}

}  // namespace
}  // namespace quorvel

using quorvel::overlaySetup;
using quorvel::pageToDevice;

extern "C" QUORVEL_API int QUORVEL_CALL overlaytext(HDC hdc, int top, int left, const char *text,
                                                    int red, int green, int blue,
                                                    const char *faceName, int fontHeight,
                                                    int fontWidth, int charExtra, int bold,
                                                    int italic, int underline, int strikeOut,
                                                    int escapement, int orientation) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  HGDIOBJ previousFont = nullptr;
  HFONT font = quorvel::selectOverlayFont(hdc, rx, ry, red, green, blue, faceName, fontHeight,
                                          fontWidth, charExtra, bold, italic, underline,
                                          strikeOut, escapement, orientation, &previousFont);

  // A null text is drawn as an empty one.
  TextOutA(hdc, pageToDevice(left, rx), pageToDevice(top, ry), text ? text : "",
           text ? static_cast<int>(std::strlen(text)) : 0);

  SelectObject(hdc, previousFont);
  return DeleteObject(font);
}

extern "C" QUORVEL_API void QUORVEL_CALL overlaytextu(HDC hdc, int top, int left,
                                                      const char *text, int red, int green,
                                                      int blue, const char *faceName,
                                                      int fontHeight, int fontWidth,
                                                      int charExtra, int bold, int italic,
                                                      int underline, int strikeOut,
                                                      int escapement, int orientation) {
  const int rx = GetDeviceCaps(hdc, LOGPIXELSX);
  const int ry = GetDeviceCaps(hdc, LOGPIXELSY);
  overlaySetup(hdc);

  HGDIOBJ previousFont = nullptr;
  HFONT font = quorvel::selectOverlayFont(hdc, rx, ry, red, green, blue, faceName, fontHeight,
                                          fontWidth, charExtra, bold, italic, underline,
                                          strikeOut, escapement, orientation, &previousFont);

  // n code units including the terminating zero; the block holds one more, zero-filled,
  // so the converted text is terminated whatever the conversion writes.
  // A null text is drawn as an empty one.
  const int needed = text ? MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0) : 0;
  WCHAR *wide = nullptr;
  if (needed > 0) {
    wide = static_cast<WCHAR *>(std::calloc(static_cast<size_t>(needed) + 1, sizeof(WCHAR)));
  }
  WCHAR nothing[1] = {0};
  int count = 0;
  if (wide) {
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, needed + 1);
    count = lstrlenW(wide);
  }

  TextOutW(hdc, pageToDevice(left, rx), pageToDevice(top, ry), wide ? wide : nothing, count);

  SelectObject(hdc, previousFont);
  DeleteObject(font);
  std::free(wide);
}
