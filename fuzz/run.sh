#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the bitmap file fuzzer for a bounded time, from the committed seeds.
#   fuzz/run.sh BUILD_DIR SECONDS
set -eu
build=${1:-build/fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$build/bitmap-corpus
mkdir -p "$corpus"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/../tests/lsan.supp:print_suppressions=0
"$build/bitmap_file_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
  "$corpus" "$here/corpus/bitmap_file" 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
echo "fuzz: exit status $status"
exit "$status"
