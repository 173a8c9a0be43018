// SPDX-License-Identifier: MIT
// Text drawn on several threads at once, each thread on its own page at 300 dpi, against
// the same work on one thread: with no lock around the drawing itself, lines per second
// grow with the threads up to the cores there are.  Compare items_per_second of the
// threads:N rows with the threads:1 row of the same run.
#include <benchmark/benchmark.h>

#include "quorvel_platform.h"

namespace {

const WCHAR kLine[] = {0x6771, 0x4EAC, 0x90FD, 0x5343, 0x4EE3, 0x7530, 0x533A, ' ', 'A', 'B',
                       'C', ' ', '1', '2', '3', '-', '4', '5', 0};
const char *const kFaces[] = {"MS Gothic", "DejaVu Sans", "DejaVu Serif", "Nimbus Sans"};

void BM_TextLinesPerThread(benchmark::State &state) {
  HDC dc = CreatePageDC(1200, 300, 300, 300);
  SetBkMode(dc, TRANSPARENT);
  HFONT fonts[4];
  for (int i = 0; i < 4; ++i)
    fonts[i] = CreateFontA(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kFaces[i]);
  int n = 0;
  for (auto _ : state) {
    HGDIOBJ previous = SelectObject(dc, fonts[n % 4]);
    TextOutW(dc, 10, 10 + (n % 4) * 60, kLine, 18);
    SelectObject(dc, previous);
    ++n;
  }
  for (HFONT f : fonts) DeleteObject(f);
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextLinesPerThread)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
