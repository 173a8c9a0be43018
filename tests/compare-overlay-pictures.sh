#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the overlay pictures that quorvel_tests described on Linux and under Wine:
#   tests/compare-overlay-pictures.sh NATIVE_BUILD_DIR WIN32_BUILD_DIR
# Each picture is a text file in test-output/<platform>/pictures/: a "box L T R B" line (ink
# bounding box, inclusive) and, for bitmaps, a "bars 0101..." line (the middle row).  Boxes
# must agree within one pixel on every edge, bars exactly.  A picture missing on one side
# fails.  Prints one line per picture and "N passed, M failed"; exits 1 on any failure.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WIN32_BUILD_DIR" >&2
  exit 2
fi
native="$1/test-output/native/pictures"
win32="$2/test-output/win32/pictures"

passed=0
failed=0
names=$( { ls "$native" 2>/dev/null; ls "$win32" 2>/dev/null; } | grep '\.txt$' | sort -u)
if [ -z "$names" ]; then
  echo "no pictures in $native or $win32" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

field() {  # field FILE KEY -> the rest of the line that starts with KEY
  sed -n "s/^$2 //p" "$1" | tr -d '\r' | head -n 1
}

for name in $names; do
  a="$native/$name"
  b="$win32/$name"
  picture=${name%.txt}
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "FAIL $picture: missing on $([ -f "$a" ] && echo win32 || echo native)"
    failed=$((failed + 1))
    continue
  fi
  boxA=$(field "$a" box)
  boxB=$(field "$b" box)
  ok=1
  reason=""
  read -r -a ea <<<"$boxA"
  read -r -a eb <<<"$boxB"
  if [ ${#ea[@]} -ne 4 ] || [ ${#eb[@]} -ne 4 ]; then
    ok=0
    reason="no box"
  else
    for i in 0 1 2 3; do
      d=$((ea[i] - eb[i]))
      if [ $d -gt 1 ] || [ $d -lt -1 ]; then
        ok=0
        reason="box $boxA vs $boxB"
      fi
    done
  fi
  barsA=$(field "$a" bars)
  barsB=$(field "$b" bars)
  if [ "$barsA" != "$barsB" ]; then
    ok=0
    reason="${reason:+$reason; }bars differ"
  fi
  if [ $ok -eq 1 ]; then
    echo "ok   $picture: $boxA"
    passed=$((passed + 1))
  else
    echo "FAIL $picture: $reason"
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
