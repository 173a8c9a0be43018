// SPDX-License-Identifier: MIT
// Global memory blocks (GlobalAlloc and friends), as the print dialog hands them over.
// A movable block's handle is not its address: GlobalLock gives the address.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "printing.h"
#include "trace.h"

namespace qpl {
namespace {

struct Block {
  void *data;
  SIZE_T size;
  int locks;
};

std::mutex globalMutex;
std::map<HGLOBAL, Block> blocks;  // by handle
unsigned long nextHandle = 0x1000;

Block *blockOf(HGLOBAL handle) {
  auto found = blocks.find(handle);
  return found == blocks.end() ? nullptr : &found->second;
}

}  // namespace

HGLOBAL globalAlloc(UINT flags, SIZE_T bytes) {
  void *data = std::calloc(1, bytes ? bytes : 1);
  if (!data) return nullptr;
  std::lock_guard<std::mutex> lock(globalMutex);
  HGLOBAL handle = data;
  if (flags & GMEM_MOVEABLE) {
    // Handles of movable blocks are small odd numbers that no address can be.
    handle = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(nextHandle));
    nextHandle += 2;
  }
  blocks[handle] = Block{data, bytes, 0};
  return handle;
}

LPVOID globalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(globalMutex);
  Block *block = blockOf(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

BOOL globalUnlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(globalMutex);
  Block *block = blockOf(handle);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0;
}

// Null on success, the handle itself when it names no block.
HGLOBAL globalFree(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(globalMutex);
  auto found = blocks.find(handle);
  if (found == blocks.end()) return handle;
  std::free(found->second.data);
  blocks.erase(found);
  return nullptr;
}

int liveGlobalBlockCount() {
  std::lock_guard<std::mutex> lock(globalMutex);
  return static_cast<int>(blocks.size());
}

SIZE_T globalSize(HGLOBAL handle) {
  std::lock_guard<std::mutex> lock(globalMutex);
  Block *block = blockOf(handle);
  return block ? block->size : 0;
}

}  // namespace qpl

using namespace qpl;

extern "C" QPL_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  TraceLine("GlobalAlloc").num(flags).num(static_cast<long long>(bytes));
  return globalAlloc(flags, bytes);
}

extern "C" QPL_API LPVOID GlobalLock(HGLOBAL handle) {
  TraceLine("GlobalLock").word(handle ? "ptr" : "null");
  return globalLock(handle);
}

extern "C" QPL_API BOOL GlobalUnlock(HGLOBAL handle) {
  TraceLine("GlobalUnlock").word(handle ? "ptr" : "null");
  return globalUnlock(handle);
}

extern "C" QPL_API HGLOBAL GlobalFree(HGLOBAL handle) {
  TraceLine("GlobalFree").word(handle ? "ptr" : "null");
  return globalFree(handle);
}

extern "C" QPL_API SIZE_T GlobalSize(HGLOBAL handle) {
  TraceLine("GlobalSize").word(handle ? "ptr" : "null");
  return globalSize(handle);
}
