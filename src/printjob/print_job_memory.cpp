// SPDX-License-Identifier: MIT
// Heap memory for the print job set-up: zero-filled blocks from calloc.
#include "printjob/print_job_memory.h"

#include <cstdlib>

namespace quorvel {

void *printJobAlloc(std::size_t bytes) { return std::calloc(1, bytes); }

void printJobFree(void *block) { std::free(block); }

}  // namespace quorvel
