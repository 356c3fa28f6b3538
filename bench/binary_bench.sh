#!/usr/bin/env bash
# The binary readers' benchmark: a 1,000,000-record nine-value LOG file (76 MB) and a
# 1,000,000-record QUL220 DAT file (32 MB), each loaded as the viewer loads it, timed in one run
# against reading the same file once (cat, and an in-process read), with the CSV export too.
#   bash bench/binary_bench.sh [BIN_DIR]      (BIN_DIR holds binary_bench; default build/bin)
# The data files live in $BIN_BENCH_DIR (default /tmp/tarvello-binbench), never in the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
tool=$bin/binary_bench
[ -x "$tool" ] || { echo "no $tool: build the project first" >&2; exit 1; }
work=${BIN_BENCH_DIR:-/tmp/tarvello-binbench}
mkdir -p "$work"
log=$work/20240805134530_QUL4400.LOG
dat=$work/QUL220_20240805.DAT
[ -s "$log" ] || "$tool" gen-log 1000000 "$log"
[ -s "$dat" ] || "$tool" gen-dat 1000000 "$dat"
export QT_QPA_PLATFORM=offscreen

# Best wall time of 5 runs of cat, in ms.
cat_ms() {
    local best="" start end t
    for _ in 1 2 3 4 5; do
        start=$EPOCHREALTIME
        cat "$1" >/dev/null
        end=$EPOCHREALTIME
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

echo "ratios in-process against in-process: each step against reading the file once, in the same process;"
echo "cat is its whole process, shown beside them for scale. load $(cut -d' ' -f1-3 /proc/loadavg)"
for f in "$log" "$dat"; do
    echo "== $(basename "$f") ($(stat -c %s "$f") bytes)"
    echo "cat       $(cat_ms "$f") ms"
    "$tool" time "$f" 2>/dev/null
done
