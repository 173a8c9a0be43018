// SPDX-License-Identifier: MIT
// Heap memory for the print job set-up: calloc, or the allocator a test put in its place.
#include "printjob/print_job_memory.h"

#include <cstdlib>

namespace quorvel {

namespace {
PrintJobAllocator currentAllocator = nullptr;
}  // namespace

void *printJobAlloc(std::size_t bytes) {
  if (currentAllocator) return currentAllocator(bytes);
  return std::calloc(1, bytes);
}

// A replacement allocator must hand out memory that std::free releases.
void printJobFree(void *block) { std::free(block); }

void setPrintJobAllocator(PrintJobAllocator allocator) { currentAllocator = allocator; }

}  // namespace quorvel
