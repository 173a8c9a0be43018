// SPDX-License-Identifier: MIT
// Heap memory for the print job set-up, with a seam for tests that need it to fail.
#pragma once

#include <cstddef>

namespace quorvel {

// Zero-filled memory; null when none can be had.  Release it with printJobFree.
void *printJobAlloc(std::size_t bytes);
void printJobFree(void *block);

// Replaces the allocator (null restores calloc); its blocks must be free-able.  For tests
// that need memory to run out.
using PrintJobAllocator = void *(*)(std::size_t bytes);
void setPrintJobAllocator(PrintJobAllocator allocator);

}  // namespace quorvel
