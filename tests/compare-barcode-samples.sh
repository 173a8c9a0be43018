#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the barcode sample files (pictures, and the address data as text) written by
# the native tests with those written by the DLL under Wine, file by file.
# usage: tests/compare-barcode-samples.sh NATIVE_BUILD_DIR WIN32_BUILD_DIR
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WIN32_BUILD_DIR" >&2
  exit 2
fi
native=$1/test-output/native/samples
win32=$2/test-output/win32/samples
passed=0
failed=0
for dir in "$native" "$win32"; do
  if ! compgen -G "$dir/*.bmp" >/dev/null || ! compgen -G "$dir/*.txt" >/dev/null; then
    echo "no sample files in $dir" >&2
    failed=$((failed + 1))
  fi
done
names=$( (cd "$native" 2>/dev/null && ls -- *.bmp *.txt 2>/dev/null; cd "$win32" 2>/dev/null && ls -- *.bmp *.txt 2>/dev/null) | sort -u)
for name in $names; do
  if [ ! -f "$native/$name" ]; then
    echo "missing in native set: $name" >&2
    failed=$((failed + 1))
  elif [ ! -f "$win32/$name" ]; then
    echo "missing in win32 set: $name" >&2
    failed=$((failed + 1))
  elif cmp -s "$native/$name" "$win32/$name"; then
    passed=$((passed + 1))
  else
    echo "differs: $name" >&2
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
