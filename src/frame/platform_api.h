// SPDX-License-Identifier: MIT
// The one seam between the library and the platform: the Windows system headers on
// Windows, the Linux layer's header elsewhere.  Library code uses the Windows names only.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>
#else
#include "quorvel_platform.h"
#endif
