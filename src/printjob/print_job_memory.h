// SPDX-License-Identifier: MIT
// Heap memory for the print job set-up.  Tests that need it to run out link their own
// definitions of these two in place of print_job_memory.cpp.
#pragma once

#include <cstddef>

namespace quorvel {

// Zero-filled memory; null when none can be had.  Release it with printJobFree.
void *printJobAlloc(std::size_t bytes);
void printJobFree(void *block);

}  // namespace quorvel
