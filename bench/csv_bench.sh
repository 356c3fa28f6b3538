#!/usr/bin/env bash
# CSV load and graph redraw, each measured side by side in one run against its reference:
# load against `wc -l` on the same file and against pandas read_csv with date parsing, peak
# memory against the file size, and full redraws of nine plots of the largest file.
# Usage: bash bench/csv_bench.sh <bin-dir> [rows ...]     (rows default: 1000000 5000000)
# Files are generated once into $TV_BENCH_DATA (default /tmp/tv-csv-bench).
set -euo pipefail
BIN=$(cd "${1:?usage: csv_bench.sh <bin-dir> [rows ...]}" && pwd)
shift
ROWS=("$@")
[ ${#ROWS[@]} -eq 0 ] && ROWS=(1000000 5000000)
DATA=${TV_BENCH_DATA:-/tmp/tv-csv-bench}
RUNS=${TV_BENCH_RUNS:-7}
mkdir -p "$DATA"
export QT_QPA_PLATFORM=offscreen
# Debian's python3-pandas (scripts/install-deps.sh --bench) lives with the system interpreter.
PY=${TV_PYTHON:-/usr/bin/python3}
[ -x "$PY" ] || PY=python3

now() { date +%s%N; }
# Best wall time in ms of a command over $RUNS runs.
best_ms() {
    local best="" s e d
    for _ in $(seq "$RUNS"); do
        s=$(now); "$@" >/dev/null 2>&1; e=$(now)
        d=$(( (e - s) / 1000 ))
        if [ -z "$best" ] || [ "$d" -lt "$best" ]; then best=$d; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

printf '%-9s %8s %9s %9s %8s %10s %9s %8s %9s\n' rows file_MB wc_ms load_ms load/wc \
    pandas_ms pd/load peak_MB peak/file
largest=""
for rows in "${ROWS[@]}"; do
    f="$DATA/r$rows.csv"
    [ -s "$f" ] || "$BIN/csvgen" "$rows" "$f"
    cat "$f" >/dev/null  # both sides read from the page cache
    wc_ms=$(best_ms wc -l "$f")
    best_load="" out=""
    for _ in $(seq "$RUNS"); do
        line=$("$BIN/csvbench" "$f" 2>/dev/null | tail -1)
        l=$(field load_ms "$line")
        if [ -z "$best_load" ] || awk -v a="$l" -v b="$best_load" 'BEGIN { exit !(a < b) }'; then
            best_load=$l
        fi
        [ -z "$out" ] && out=$line
    done
    pandas_ms=$("$PY" - "$f" <<'PY'
import sys, time
import pandas as pd
t = time.perf_counter()
pd.read_csv(sys.argv[1], comment=";", header=None, parse_dates=[0])
print("%.1f" % ((time.perf_counter() - t) * 1000))
PY
)
    file_mb=$(field file_mb "$out")
    peak_mb=$(field peak_mb "$out")
    awk -v r="$rows" -v fm="$file_mb" -v w="$wc_ms" -v l="$best_load" -v p="$pandas_ms" \
        -v pk="$peak_mb" 'BEGIN { printf "%-9s %8.1f %9.1f %9.1f %8.2f %10.1f %9.1f %8.1f %9.2f\n",
        r, fm, w, l, l / w, p, p / l, pk, pk / fm }'
    largest=$f
done
line=$("$BIN/csvbench" "$largest" --redraw 2>/dev/null | tail -1)
echo "redraw of $(field plots "$line") plots x $(field points_per_plot "$line") points:" \
    "median $(field redraw_median_ms "$line") ms, max $(field redraw_max_ms "$line") ms"
echo "targets: load/wc <= 4, pd/load >= 25, peak/file <= 2, redraw < 50 ms"
