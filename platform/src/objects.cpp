// SPDX-License-Identifier: MIT
// Pens, brushes, fonts and the table that holds them together with the device contexts.
//
// Deleting an object that is still selected into a device context reports success, as
// GDI does, but the object stays usable until the last device context lets go of it
// (by selecting another object of its kind or by DeleteDC); only then is it freed and
// no longer counted as live.
//
// The table is split into shards, each with its own lock, so that threads drawing on
// different device contexts do not wait for each other: every thread takes handle numbers
// from blocks of its own, and a block's numbers all live in one shard, so the objects and
// device contexts that a thread makes and uses are mostly in shards no other thread is
// using at that moment.  Stock objects sit in a table of their own that never changes and
// is read without a lock.
#include <atomic>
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
  LogicalPen pen;
  LogicalBrush brush;
  LogicalFont font;
  DeviceContext *dc = nullptr;
};

constexpr size_t kShardCount = 64;
constexpr uintptr_t kNumbersPerBlock = 256;

// Each shard on cache lines of its own, so that threads working in different shards do not
// slow each other down; the live objects are counted per shard, under its lock.
struct alignas(64) Shard {
  std::mutex mutex;
  // Node-based: pointers to entries stay valid while other entries come and go.
  std::unordered_map<uintptr_t, Entry> entries;
  int liveObjects = 0;
};

Shard shards[kShardCount];
alignas(64) std::atomic<uintptr_t> nextBlock{0};

uintptr_t key(const void *handle) { return reinterpret_cast<uintptr_t>(handle); }
HGDIOBJ handleOf(uintptr_t number) { return reinterpret_cast<HGDIOBJ>(number); }

Shard &shardOf(uintptr_t number) { return shards[(number / kNumbersPerBlock) % kShardCount]; }

// The next handle number of this thread's block; numbers count up from 1 and start again
// from the bottom only after some two billion, far beyond any real use.
uintptr_t takeNumber() {
  static thread_local uintptr_t next = 0, end = 0;
  if (next == end) {
    constexpr uintptr_t blocks = STOCK_HANDLE_BASE / kNumbersPerBlock;
    const uintptr_t block = nextBlock.fetch_add(1, std::memory_order_relaxed) % blocks;
    next = block * kNumbersPerBlock;
    end = next + kNumbersPerBlock;
    if (next == 0) next = 1;  // 0 is the null handle
  }
  return next++;
}

HGDIOBJ addEntry(Entry entry) {
  const bool counted = entry.kind != Kind::Dc;
  for (;;) {
    const uintptr_t number = takeNumber();
    Shard &shard = shardOf(number);
    std::lock_guard<std::mutex> lock(shard.mutex);
    // Once the numbers have come round, one may still belong to a long-lived object.
    if (shard.entries.try_emplace(number, std::move(entry)).second) {
      if (counted) ++shard.liveObjects;
      return handleOf(number);
    }
  }
}

// The stock objects, made when the layer is loaded and never changed or freed.
constexpr int kStockCount = 18;

struct StockTable {
  Entry entries[kStockCount];
  bool present[kStockCount] = {};
};

StockTable makeStockTable() {
  StockTable t;
  for (int index = 0; index < kStockCount; ++index) {
    Entry &e = t.entries[index];
    e.stock = true;
    e.stockIndex = index;
    t.present[index] = true;
    switch (index) {
      case WHITE_BRUSH: e.kind = Kind::Brush; e.brush.color = kWhite; break;
      case LTGRAY_BRUSH: e.kind = Kind::Brush; e.brush.color = kLightGray; break;
      case GRAY_BRUSH: e.kind = Kind::Brush; e.brush.color = kGray; break;
      case DKGRAY_BRUSH: e.kind = Kind::Brush; e.brush.color = kDarkGray; break;
      case BLACK_BRUSH: e.kind = Kind::Brush; e.brush.color = kBlack; break;
      case NULL_BRUSH: e.kind = Kind::Brush; e.brush.isNull = true; break;
      case WHITE_PEN: e.kind = Kind::Pen; e.pen.color = kWhite; break;
      case BLACK_PEN: e.kind = Kind::Pen; e.pen.color = kBlack; break;
      case NULL_PEN: e.kind = Kind::Pen; e.pen.isNull = true; e.pen.style = PS_NULL; break;
      case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case SYSTEM_FIXED_FONT:
        e.kind = Kind::Font;
        e.font.pitchAndFamily = FIXED_PITCH | FF_MODERN;
        break;
      case ANSI_VAR_FONT: case SYSTEM_FONT: case DEVICE_DEFAULT_FONT: case DEFAULT_GUI_FONT:
        e.kind = Kind::Font;
        break;
      default: t.present[index] = false;
    }
  }
  return t;
}

alignas(64) const StockTable stockTable = makeStockTable();

const Entry *stockEntry(uintptr_t number) {
  if (number < STOCK_HANDLE_BASE || number >= STOCK_HANDLE_BASE + kStockCount) return nullptr;
  const uintptr_t index = number - STOCK_HANDLE_BASE;
  return stockTable.present[index] ? &stockTable.entries[index] : nullptr;
}

HGDIOBJ stockHandle(int index) { return handleOf(STOCK_HANDLE_BASE + static_cast<uintptr_t>(index)); }

// The entry behind any handle.  A created object's or device context's entry is used with
// its shard locked for as long as the reference lives; stock entries need no lock.
class EntryRef {
 public:
  explicit EntryRef(const void *handle) {
    const uintptr_t number = key(handle);
    stock_ = stockEntry(number);
    if (stock_ || number == 0 || number >= STOCK_HANDLE_BASE) return;
    shard_ = &shardOf(number);
    lock_ = std::unique_lock<std::mutex>(shard_->mutex);
    auto it = shard_->entries.find(number);
    if (it != shard_->entries.end()) {
      created_ = &it->second;
      number_ = number;
    }
  }
  EntryRef(const EntryRef &) = delete;
  EntryRef &operator=(const EntryRef &) = delete;

  const Entry *get() const { return created_ ? created_ : stock_; }
  Entry *created() const { return created_; }  // null for stock objects and unknown handles

  // Frees a created object once it is deleted and no device context holds it.
  void releaseIfDone() {
    if (!created_ || !created_->deletePending || created_->selections > 0) return;
    shard_->entries.erase(number_);
    --shard_->liveObjects;
    created_ = nullptr;
  }

  // Removes a device context's entry.
  void erase() {
    if (!created_) return;
    shard_->entries.erase(number_);
    created_ = nullptr;
  }

 private:
  const Entry *stock_ = nullptr;
  Entry *created_ = nullptr;
  Shard *shard_ = nullptr;
  uintptr_t number_ = 0;
  std::unique_lock<std::mutex> lock_;
};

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

// A device context lets go of an object; takes the object's shard lock, so the caller
// must hold none.
void deselect(HGDIOBJ object) {
  EntryRef ref(object);
  Entry *e = ref.created();
  if (!e) return;
  if (e->selections > 0) --e->selections;
  ref.releaseIfDone();
}

}  // namespace

std::string describeObject(HGDIOBJ object) {
  if (!object) return "null";
  EntryRef ref(object);
  const Entry *e = ref.get();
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

const LogicalPen *penOf(HGDIOBJ object) {
  EntryRef ref(object);
  const Entry *e = ref.get();
  return e && e->kind == Kind::Pen ? &e->pen : nullptr;
}

const LogicalBrush *brushOf(HGDIOBJ object) {
  EntryRef ref(object);
  const Entry *e = ref.get();
  return e && e->kind == Kind::Brush ? &e->brush : nullptr;
}

const LogicalFont *fontOf(HGDIOBJ object) {
  EntryRef ref(object);
  const Entry *e = ref.get();
  return e && e->kind == Kind::Font ? &e->font : nullptr;
}

HDC registerDeviceContext(DeviceContext *record) {
  if (!record) return nullptr;
  // A new device context holds the stock black pen, white brush and system font; stock
  // objects are never counted or freed, so selecting them needs no bookkeeping.
  record->pen = stockHandle(BLACK_PEN);
  record->brush = stockHandle(WHITE_BRUSH);
  record->font = stockHandle(SYSTEM_FONT);
  Entry e;
  e.kind = Kind::Dc;
  e.dc = record;
  return static_cast<HDC>(addEntry(std::move(e)));
}

DeviceContext *findDeviceContext(HDC hdc) {
  if (!hdc) return nullptr;
  EntryRef ref(hdc);
  const Entry *e = ref.get();
  return e && e->kind == Kind::Dc ? e->dc : nullptr;
}

DeviceContext *unregisterDeviceContext(HDC hdc) {
  if (!hdc) return nullptr;
  DeviceContext *dc = nullptr;
  {
    EntryRef ref(hdc);
    const Entry *e = ref.get();
    if (!e || e->kind != Kind::Dc) return nullptr;
    dc = e->dc;
    ref.erase();
  }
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
  e.pen.color = color & kColourBits;
  e.pen.isNull = style == PS_NULL;
  return static_cast<HPEN>(addEntry(std::move(e)));
}

extern "C" QPL_API HBRUSH CreateSolidBrush(COLORREF color) {
  TraceLine("CreateSolidBrush").num(color);
  Entry e;
  e.kind = Kind::Brush;
  e.brush.color = color & kColourBits;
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
  LogicalFont &f = e.font;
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
  return static_cast<HFONT>(addEntry(std::move(e)));
}

extern "C" QPL_API HGDIOBJ GetStockObject(int index) {
  TraceLine("GetStockObject").num(index);
  if (index < 0 || index >= kStockCount) return nullptr;
  return stockEntry(key(stockHandle(index))) ? stockHandle(index) : nullptr;
}

extern "C" QPL_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  TraceLine("SelectObject").object(object);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc || !object) return nullptr;
  HGDIOBJ previous;
  {
    EntryRef ref(object);
    const Entry *e = ref.get();
    if (!e) return nullptr;
    HGDIOBJ *slot = slotFor(dc, e->kind);
    if (!slot) return nullptr;
    previous = *slot;
    if (previous == object) return previous;
    if (Entry *created = ref.created()) ++created->selections;
    *slot = object;
  }
  deselect(previous);  // may free a previous object whose deletion waited; its handle
                       // is still returned, as GDI does, but is no longer valid
  return previous;
}

extern "C" QPL_API BOOL DeleteObject(HGDIOBJ object) {
  TraceLine("DeleteObject").object(object);
  if (!object) return FALSE;
  EntryRef ref(object);
  const Entry *e = ref.get();
  if (!e || e->kind == Kind::Dc) return FALSE;
  if (e->stock) return TRUE;  // stock objects are shared and stay
  Entry *created = ref.created();
  if (created->deletePending) return TRUE;
  created->deletePending = true;
  ref.releaseIfDone();
  return TRUE;
}

extern "C" QPL_API HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
  TraceLine("GetCurrentObject").num(kind);
  DeviceContext *dc = findDeviceContext(hdc);
  if (!dc) return nullptr;
  switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    default: return nullptr;
  }
}

extern "C" QPL_API int GetLiveObjectCount(void) {
  int live = 0;
  for (Shard &shard : shards) {
    std::lock_guard<std::mutex> lock(shard.mutex);
    live += shard.liveObjects;
  }
  return live;
}
