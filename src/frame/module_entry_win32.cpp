// SPDX-License-Identifier: MIT
// Module entry of quorvel.dll.  The run-time sets itself up before this runs; the library
// has nothing of its own to start or stop.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
