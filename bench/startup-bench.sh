#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole processes, one call each: quorvel yubin and quorvel ean13 against zint writing the
# same symbol to a BMP file, interleaved round by round so that both see the same machine.
# Prints each per-call time and the ratio (quorvel's over zint's); goal: at most 1.5.
#
#   cmake --preset bench && cmake --build --preset bench --target quorvel_cli
#   bash bench/startup-bench.sh [CALLS_PER_ROUND] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
calls=${1:-100}
rounds=${2:-5}
tool=${QUORVEL_BENCH_BUILD:-build/bench}/quorvel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v zint >/dev/null || { echo "startup-bench: zint is not installed" >&2; exit 1; }
[ -x "$tool" ] || { echo "startup-bench: no $tool (build the bench preset)" >&2; exit 1; }

# Nanoseconds for `calls` runs of the command.
timed() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < calls; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $((end - start))
}

declare -A total
pairs=(yubin ean13)
for ((r = 0; r < rounds; r++)); do
  total[yubin_q]=$(( ${total[yubin_q]:-0} + $(timed "$tool" yubin 2630023-3-1-1 "$work/q.bmp") ))
  total[yubin_z]=$(( ${total[yubin_z]:-0} + $(timed zint -b JAPANPOST -d 2630023-3-1-1 -o "$work/z.bmp") ))
  total[ean13_q]=$(( ${total[ean13_q]:-0} + $(timed "$tool" ean13 490123456789 "$work/q.bmp") ))
  total[ean13_z]=$(( ${total[ean13_z]:-0} + $(timed zint -b EANX -d 490123456789 -o "$work/z.bmp") ))
done
n=$((calls * rounds))
printf '%-8s %12s %12s %8s\n' command quorvel_ms zint_ms ratio
for p in "${pairs[@]}"; do
  awk -v name="$p" -v q="${total[${p}_q]}" -v z="${total[${p}_z]}" -v n="$n" \
      'BEGIN { printf "%-8s %12.3f %12.3f %8.2f\n", name, q / n / 1e6, z / n / 1e6, q / z }'
done
