#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The mailing benchmark: label rows on 21-up A4 sheets (examples/mailing/labels-a4-21.qv) into
# one PDF, every figure a ratio against an anchor measured in the same run:
#   - quorvel merge --jobs 1 against the same pages drawn with Cairo's PDF surface directly
#     on one thread (mailing_cairo_floor);
#   - quorvel merge on all cores (up to 8) against that floor, and against --jobs 1;
#   - what the machine gives at that moment: as many floor processes at once as cores used,
#     their throughput over one floor (the most that any parallel drawing could reach);
#   - against one zint call per barcode composed with reportlab, on the same rows;
#   - peak memory of 1,000 rows against 100,000 rows, on one thread and on all cores (and
#     10,000 rows, to tell a warm-up from growth), and on as many threads as 1,000 rows keep
#     busy.
# The timings are taken in rounds, each round running every command once, and the best of
# each is kept, so that all of them see the same changes in the machine's load.
#
#   cmake --preset bench && cmake --build --preset bench --target quorvel_cli quorvel_platform mailing_cairo_floor
#   bash bench/mailing-bench.sh [ROWS] [REPORTLAB_ROWS] [MEMORY_ROWS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-10000}
reportlab_rows=${2:-$rows}
memory_rows=${3:-100000}
rounds=${4:-5}
build=${QUORVEL_BENCH_BUILD:-build/bench}
tool=$build/quorvel
floor=$build/mailing_cairo_floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
[ "$cores" -gt 8 ] && cores=8

# A list of n rows from the sample list's good rows, each with an address number of its own
# so that every barcode differs; the column data holds what the conversion gives, for the
# reportlab script.
make_list() {  # make_list N FILE
  /usr/bin/python3 - "$1" "$2" "$tool" <<'PY'
import csv, subprocess, sys
n, out = int(sys.argv[1]), sys.argv[2]
rows = [r for r in csv.DictReader(open("examples/mailing/addresses.csv", encoding="utf-8"))
        if r["name"] and len(r["postal"]) == 8 and r["postal"][3] == "-" and not r["barcode"]
        and any(c.isdigit() for c in r["address2"])]
with open(out, "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f)
    w.writerow(["name", "postal", "address1", "address2", "data"])
    for i in range(n):
        r = rows[i % len(rows)]
        a2 = "%d-%d-%d" % (i // 2500 + 1, (i // 50) % 50 + 1, i % 50 + 1)
        data = r["postal"].replace("-", "") + a2
        w.writerow([r["name"], r["postal"], r["address1"], a2, data])
PY
}

# Wall time of one run of a command or function, in seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk "BEGIN{printf \"%.3f\", $end - $start}"
}

# best NAME SECONDS: keeps the smallest time seen for NAME.
declare -A best
keep_best() {
  if [ -z "${best[$1]:-}" ] || awk "BEGIN{exit !($2 < ${best[$1]})}"; then best[$1]=$2; fi
}

peak_kb() {  # peak_kb COMMAND...: peak resident memory in KiB
  (/usr/bin/time -f %M "$@" 2>&1 >/dev/null || true) | tail -1
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }

make_list "$rows" "$work/list.csv"
make_list "$reportlab_rows" "$work/small.csv"
template=examples/mailing/labels-a4-21.qv

floors_at_once() {  # N floor processes at the same time
  local pids=() i
  for i in $(seq "$cores"); do "$floor" "$work/list.csv" "$work/floor-$i.pdf" & pids+=($!); done
  wait "${pids[@]}"
}
merge() {  # merge LIST JOBS
  "$tool" merge "$template" "$1" --pdf "$work/out.pdf" --quiet --jobs "$2"
}
for _ in $(seq "$rounds"); do
  keep_best floor "$(seconds "$floor" "$work/list.csv" "$work/floor.pdf")"
  keep_best one "$(seconds merge "$work/list.csv" 1)"
  keep_best all "$(seconds merge "$work/list.csv" "$cores")"
  keep_best floors "$(seconds floors_at_once)"
done
t_floor=${best[floor]} t_one=${best[one]} t_all=${best[all]} t_floors=${best[floors]}
for _ in 1 2 3; do keep_best small "$(seconds merge "$work/small.csv" "$cores")"; done
t_small=${best[small]}
t_reportlab=$(seconds /usr/bin/python3 bench/mailing_reportlab.py "$work/small.csv" "$work/rl.pdf" "$work")

make_list 1000 "$work/m1k.csv"
make_list 10000 "$work/m10k.csv"
make_list "$memory_rows" "$work/mbig.csv"
peak() {  # peak LIST JOBS
  peak_kb "$tool" merge "$template" "$1" --pdf "$work/out.pdf" --quiet --jobs "$2"
}
m1_small=$(peak "$work/m1k.csv" 1); m1_mid=$(peak "$work/m10k.csv" 1); m1_big=$(peak "$work/mbig.csv" 1)
mn_small=$(peak "$work/m1k.csv" "$cores"); mn_mid=$(peak "$work/m10k.csv" "$cores"); mn_big=$(peak "$work/mbig.csv" "$cores")
# 1,000 rows make 48 pages, three chunks of 16: no more than three threads ever draw them.
# The same number of threads on the long list tells growth with the list from the cost of
# each drawing thread.
busy=$(( ((1000 + 20) / 21 + 15) / 16 )); [ "$busy" -gt "$cores" ] && busy=$cores
mb_small=$(peak "$work/m1k.csv" "$busy"); mb_big=$(peak "$work/mbig.csv" "$busy")

echo "rows: $rows on $(( (rows + 20) / 21 )) pages; cores used: $cores; best of $rounds rounds"
echo "cairo floor, one thread:        ${t_floor} s"
echo "quorvel merge --jobs 1:         ${t_one} s   ratio to the floor $(ratio "$t_one" "$t_floor") (goal <= 1.3)"
echo "quorvel merge --jobs $cores:         ${t_all} s   faster than the floor $(ratio "$t_floor" "$t_all") times (goal >= $(awk "BEGIN{print 0.5 * $cores}")), than --jobs 1 $(ratio "$t_one" "$t_all") times"
echo "$cores floors at once:             ${t_floors} s   the machine's own limit now: $(awk "BEGIN{printf \"%.2f\", $cores * $t_floor / $t_floors}") times one floor"
echo "zint + reportlab, $reportlab_rows rows: ${t_reportlab} s against quorvel's ${t_small} s: $(ratio "$t_reportlab" "$t_small") times faster (goal >= 50)"
echo "peak memory --jobs 1:  1000 rows ${m1_small} KiB, 10000 rows ${m1_mid} KiB, $memory_rows rows ${m1_big} KiB; ratio $(ratio "$m1_big" "$m1_small") (goal <= 1.10)"
echo "peak memory --jobs $cores:  1000 rows ${mn_small} KiB, 10000 rows ${mn_mid} KiB, $memory_rows rows ${mn_big} KiB; ratio $(ratio "$mn_big" "$mn_small"), against 10000 rows $(ratio "$mn_big" "$mn_mid")"
echo "peak memory --jobs $busy (all the threads that 1000 rows keep busy):  1000 rows ${mb_small} KiB, $memory_rows rows ${mb_big} KiB; ratio $(ratio "$mb_big" "$mb_small") (goal <= 1.10)"
