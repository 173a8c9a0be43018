#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a fuzzer for a bounded time, from its committed seeds: the bitmap file fuzzer, or
# another target named by its corpus folder (fuzz/corpus/NAME, target NAME_fuzz).
#   fuzz/run.sh BUILD_DIR SECONDS [NAME]
set -eu
build=${1:-build/fuzz}
seconds=${2:-60}
name=${3:-bitmap_file}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$build/$name-corpus
[ "$name" = bitmap_file ] && corpus=$build/bitmap-corpus
mkdir -p "$corpus"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/../tests/lsan.supp:print_suppressions=0
"$build/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
  "$corpus" "$here/corpus/$name" 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
echo "fuzz: exit status $status"
exit "$status"
