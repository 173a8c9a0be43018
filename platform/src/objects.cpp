// SPDX-License-Identifier: MIT
// Pens, brushes, fonts and the table that holds them together with the device contexts.
//
// Deleting an object that is still selected into a device context reports success, as
// GDI does, but the object stays usable until the last device context lets go of it
// (by selecting another object of its kind or by DeleteDC); only then is it freed and
// no longer counted as live.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "device_context.h"
#include "gdi_objects.h"
#include "object_table.h"
#include "trace.h"

namespace qpl {
namespace {

enum class Kind { Pen, Brush, Font, Dc };

struct Entry {
  Kind kind = Kind::Pen;
  bool stock = false;
  int stockIndex = 0;
  int selections = 0;          // device contexts that hold it selected
  bool deletePending = false;  // deleted while selected: freed on the last deselection
  PenSpec pen;
  BrushSpec brush;
  FontSpec font;
  DeviceContext *dc = nullptr;
};

std::mutex tableMutex;
// Node-based: pointers to entries stay valid while other entries come and go.
std::unordered_map<uintptr_t, Entry> table;
uintptr_t nextNumber = 1;
int liveObjects = 0;

uintptr_t key(const void *handle) { return reinterpret_cast<uintptr_t>(handle); }
HGDIOBJ handleOf(uintptr_t number) { return reinterpret_cast<HGDIOBJ>(number); }

// Callers hold tableMutex.
HGDIOBJ addEntry(Entry entry) {
  uintptr_t number = nextNumber++;
  if (nextNumber >= STOCK_HANDLE_BASE) nextNumber = 1;  // far beyond any real use
  while (table.count(number)) number = nextNumber++;
  table.emplace(number, std::move(entry));
  return handleOf(number);
}

Entry *findEntry(const void *handle) {
  auto it = table.find(key(handle));
  return it == table.end() ? nullptr : &it->second;
}

// The stock object of that index, made on first use; null for an index with no object.
HGDIOBJ stockObject(int index) {
  uintptr_t number = STOCK_HANDLE_BASE + static_cast<uintptr_t>(index);
  if (table.count(number)) return handleOf(number);
  Entry e;
  e.stock = true;
  e.stockIndex = index;
  switch (index) {
    case 0: e.kind = Kind::Brush; e.brush.color = 0xFFFFFF; break;   // WHITE_BRUSH
    case 1: e.kind = Kind::Brush; e.brush.color = 0xC0C0C0; break;   // LTGRAY_BRUSH
    case 2: e.kind = Kind::Brush; e.brush.color = 0x808080; break;   // GRAY_BRUSH
    case 3: e.kind = Kind::Brush; e.brush.color = 0x404040; break;   // DKGRAY_BRUSH
    case 4: e.kind = Kind::Brush; e.brush.color = 0x000000; break;   // BLACK_BRUSH
    case 5: e.kind = Kind::Brush; e.brush.isNull = true; break;      // NULL_BRUSH
    case 6: e.kind = Kind::Pen; e.pen.color = 0xFFFFFF; break;       // WHITE_PEN
    case 7: e.kind = Kind::Pen; e.pen.color = 0x000000; break;       // BLACK_PEN
    case 8: e.kind = Kind::Pen; e.pen.isNull = true; e.pen.style = PS_NULL; break;  // NULL_PEN
    case 10: case 11: case 16:                                       // fixed-pitch fonts
      e.kind = Kind::Font;
      e.font.pitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
    case 12: case 13: case 14: case 17:                              // proportional fonts
      e.kind = Kind::Font;
      break;
    default: return nullptr;
  }
  table.emplace(number, std::move(e));
  return handleOf(number);
}

const char *kindName(Kind kind) {
  switch (kind) {
    case Kind::Pen: return "pen";
    case Kind::Brush: return "brush";
    case Kind::Font: return "font";
    case Kind::Dc: return "dc";
  }
  return "object";
}

HGDIOBJ *slotFor(DeviceContext *dc, Kind kind) {
  switch (kind) {
    case Kind::Pen: return &dc->pen;
    case Kind::Brush: return &dc->brush;
    case Kind::Font: return &dc->font;
    default: return nullptr;
  }
}

// Frees a created object once it is neither selected nor wanted.  Holds tableMutex.
void releaseIfDone(uintptr_t number) {
  auto it = table.find(number);
  if (it == table.end() || it->second.stock) return;
  if (it->second.deletePending && it->second.selections == 0) {
    table.erase(it);
    --liveObjects;
  }
}

void deselect(HGDIOBJ object) {
  Entry *e = findEntry(object);
  if (!e) return;
  if (e->selections > 0) --e->selections;
  releaseIfDone(key(object));
}

void selectIn(DeviceContext *dc, HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  Entry *e = findEntry(object);
  if (!e) return;
  HGDIOBJ *slot = slotFor(dc, e->kind);
  if (!slot) return;
  ++e->selections;
  HGDIOBJ previous = *slot;
  *slot = object;
  deselect(previous);
}

}  // namespace

std::string describeObject(HGDIOBJ object) {
  if (!object) return "null";
  std::lock_guard<std::mutex> lock(tableMutex);
  const Entry *e = findEntry(object);
  if (!e) return "invalid#" + std::to_string(key(object));
  std::string name = kindName(e->kind);
  name += '#';
  if (e->stock) {
    name += "stock" + std::to_string(e->stockIndex);
  } else {
    name += std::to_string(key(object));
  }
  return name;
}

const PenSpec *penOf(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const Entry *e = findEntry(object);
  return e && e->kind == Kind::Pen ? &e->pen : nullptr;
}

const BrushSpec *brushOf(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const Entry *e = findEntry(object);
  return e && e->kind == Kind::Brush ? &e->brush : nullptr;
}

const FontSpec *fontOf(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const Entry *e = findEntry(object);
  return e && e->kind == Kind::Font ? &e->font : nullptr;
}

HDC registerDeviceContext(DeviceContext *record) {
  if (!record) return nullptr;
  HGDIOBJ handle;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    Entry e;
    e.kind = Kind::Dc;
    e.dc = record;
    handle = addEntry(std::move(e));
    record->pen = nullptr;
    record->brush = nullptr;
    record->font = nullptr;
  }
  HGDIOBJ pen, brush, font;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    pen = stockObject(BLACK_PEN);
    brush = stockObject(WHITE_BRUSH);
    font = stockObject(SYSTEM_FONT);
  }
  selectIn(record, pen);
  selectIn(record, brush);
  selectIn(record, font);
  return static_cast<HDC>(handle);
}

DeviceContext *findDeviceContext(HDC hdc) {
  if (!hdc) return nullptr;
  std::lock_guard<std::mutex> lock(tableMutex);
  const Entry *e = findEntry(hdc);
  return e && e->kind == Kind::Dc ? e->dc : nullptr;
}

DeviceContext *unregisterDeviceContext(HDC hdc) {
  if (!hdc) return nullptr;
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = table.find(key(hdc));
  if (it == table.end() || it->second.kind != Kind::Dc) return nullptr;
  DeviceContext *dc = it->second.dc;
  table.erase(it);
  for (HGDIOBJ *slot : {&dc->pen, &dc->brush, &dc->font}) {
    deselect(*slot);
    *slot = nullptr;
  }
  return dc;
}

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API HPEN CreatePen(int style, int width, COLORREF color) {
  TraceLine("CreatePen").num(style).num(width).num(color);
  Entry e;
  e.kind = Kind::Pen;
  e.pen.style = style;
  // A negative width is taken as 0: the thinnest line.
  e.pen.width = width > 0 ? width : 0;
  e.pen.color = color & 0x00FFFFFF;
  e.pen.isNull = style == PS_NULL;
  std::lock_guard<std::mutex> lock(tableMutex);
  ++liveObjects;
  return static_cast<HPEN>(addEntry(std::move(e)));
}

extern "C" QPL_API HBRUSH CreateSolidBrush(COLORREF color) {
  TraceLine("CreateSolidBrush").num(color);
  Entry e;
  e.kind = Kind::Brush;
  e.brush.color = color & 0x00FFFFFF;
  std::lock_guard<std::mutex> lock(tableMutex);
  ++liveObjects;
  return static_cast<HBRUSH>(addEntry(std::move(e)));
}

extern "C" QPL_API HFONT CreateFontA(int height, int width, int escapement, int orientation,
                                     int weight, DWORD italic, DWORD underline,
                                     DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                     DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                                     LPCSTR faceName) {
  TraceLine("CreateFontA")
      .num(height).num(width).num(escapement).num(orientation).num(weight)
      .num(italic).num(underline).num(strikeOut).num(charSet).num(outPrecision)
      .num(clipPrecision).num(quality).num(pitchAndFamily).str(faceName);
  Entry e;
  e.kind = Kind::Font;
  FontSpec &f = e.font;
  f.height = height;
  f.width = width;
  f.escapement = escapement;
  f.orientation = orientation;
  f.weight = weight;
  // A font record holds single bytes for these, as GDI's does.
  f.italic = italic & 0xFF;
  f.underline = underline & 0xFF;
  f.strikeOut = strikeOut & 0xFF;
  f.charSet = charSet & 0xFF;
  f.outPrecision = outPrecision & 0xFF;
  f.clipPrecision = clipPrecision & 0xFF;
  f.quality = quality & 0xFF;
  f.pitchAndFamily = pitchAndFamily & 0xFF;
  if (faceName) {
    // The face name holds at most LF_FACESIZE - 1 bytes; a longer one is cut there.
    f.faceName.assign(faceName, strnlen(faceName, LF_FACESIZE - 1));
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  ++liveObjects;
  return static_cast<HFONT>(addEntry(std::move(e)));
}

extern "C" QPL_API HGDIOBJ GetStockObject(int index) {
  TraceLine("GetStockObject").num(index);
  std::lock_guard<std::mutex> lock(tableMutex);
  return stockObject(index);
}

extern "C" QPL_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  TraceLine("SelectObject").object(object);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc || !object) return nullptr;
  std::lock_guard<std::mutex> lock(tableMutex);
  Entry *e = findEntry(object);
  if (!e) return nullptr;
  HGDIOBJ *slot = slotFor(dc, e->kind);
  if (!slot) return nullptr;
  HGDIOBJ previous = *slot;
  if (previous == object) return previous;
  ++e->selections;
  *slot = object;
  deselect(previous);  // may free a previous object whose deletion waited; its handle
                       // is still returned, as GDI does, but is no longer valid
  return previous;
}

extern "C" QPL_API BOOL DeleteObject(HGDIOBJ object) {
  TraceLine("DeleteObject").object(object);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> lock(tableMutex);
  Entry *e = findEntry(object);
  if (!e || e->kind == Kind::Dc) return FALSE;
  if (e->stock) return TRUE;  // stock objects are shared and stay
  if (e->deletePending) return TRUE;
  e->deletePending = true;
  releaseIfDone(key(object));
  return TRUE;
}

extern "C" QPL_API HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
  TraceLine("GetCurrentObject").num(kind);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return nullptr;
  std::lock_guard<std::mutex> lock(tableMutex);
  switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    default: return nullptr;
  }
}

extern "C" QPL_API int GetLiveObjectCount(void) {
  std::lock_guard<std::mutex> lock(tableMutex);
  return liveObjects;
}
