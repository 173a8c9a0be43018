// SPDX-License-Identifier: MIT
// The handle table behind pens, brushes, fonts and device contexts.
//
// A handle is a small number cast to a pointer.  Created objects and device contexts take
// their numbers from one sequence that starts at 1 and is not reused (each thread draws its
// numbers from blocks of its own, so one thread's handles need not be consecutive); the
// handle of a created pen is the N that the trace shows as pen#N.  Stock objects have fixed
// handles of their own (STOCK_HANDLE_BASE + index) and are never freed or counted.
#pragma once

#include <cstdint>

#include "device_context.h"

namespace qpl {

constexpr uintptr_t STOCK_HANDLE_BASE = 0x7FFF0000u;

// Removes the device context from the table and deselects its objects (freeing those
// whose deletion waited for that).  Returns the record, or null for an unknown handle.
DeviceContext *unregisterDeviceContext(HDC hdc);

}  // namespace qpl
