// SPDX-License-Identifier: MIT
// Pens, brushes and fonts as the drawing code sees them.  The object table
// (CreatePen, CreateSolidBrush, CreateFontA, GetStockObject, SelectObject, DeleteObject)
// owns them; the drawing and text code only reads them through these accessors.
#pragma once

#include <string>

#include "quorvel_platform.h"

namespace qpl {

// COLORREF values (0x00BBGGRR) of the stock objects and the defaults.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDarkGray = 0x404040;
constexpr COLORREF kGray = 0x808080;
constexpr COLORREF kLightGray = 0xC0C0C0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kColourBits = 0x00FFFFFF;  // the red, green and blue bytes of a COLORREF

struct LogicalPen {
  int style = PS_SOLID;
  int width = 0;  // device pixels; 0 draws one pixel
  COLORREF color = kBlack;
  bool isNull = false;  // the stock null pen draws nothing
};

struct LogicalBrush {
  COLORREF color = kWhite;
  bool isNull = false;  // the stock null brush fills nothing
};

struct LogicalFont {
  int height = 0;  // negative: character height; positive: cell height; 0: default
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = FW_NORMAL;
  DWORD italic = 0, underline = 0, strikeOut = 0;
  DWORD charSet = DEFAULT_CHARSET;
  DWORD outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string faceName;
};

// The description of a live object of that kind, or null for any other handle.
const LogicalPen *penOf(HGDIOBJ object);
const LogicalBrush *brushOf(HGDIOBJ object);
const LogicalFont *fontOf(HGDIOBJ object);

}  // namespace qpl
