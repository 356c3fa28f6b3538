#!/usr/bin/env bash
# CSV load and graph redraw, each measured side by side in one run against its reference:
# load against `wc -l` on the same file and against pandas read_csv with date parsing, peak
# memory against the file size, and full redraws of nine plots of the largest file at line
# widths 1 and 3. Both row
# shapes: plain values ("25.3") and values padded with blanks ("  25.3").
# Timed in-process against in-process: our load inside a fresh csvbench process, pandas'
# read_csv inside a fresh Python process, each the best of the rounds, wc -l as its best whole
# process (hyperfine -N) less its best on an empty file (bench/timing.sh).
# Then files of lines just under the reader's 16 MiB bound and of 1 MiB lines: their load time
# per MB against the plain rows', and their peak memory against the file size.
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
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
trap 'rm -f "$BENCH_EMPTY"' EXIT
export QT_QPA_PLATFORM=offscreen
# Debian's python3-pandas (scripts/install-deps.sh --bench) lives with the system interpreter.
PY=${TV_PYTHON:-/usr/bin/python3}
[ -x "$PY" ] || PY=python3

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

echo "timed in-process against in-process; best of $RUNS rounds, each round runs wc -l, our load and pandas once"
printf '%-18s %8s %8s %8s %8s %10s %8s %8s %9s  %s\n' file file_MB wc_ms load_ms load/wc \
    pandas_ms pd/load peak_MB peak/file load
largest=""
for rows in "${ROWS[@]}"; do
    for shape in plain padded; do
        f="$DATA/${shape}_$rows.csv"
        if [ ! -s "$f" ]; then
            if [ "$shape" = padded ]; then "$BIN/csvgen" "$rows" "$f" --padded; else "$BIN/csvgen" "$rows" "$f"; fi
        fi
        cat "$f" >/dev/null  # both sides read from the page cache
        wcs=() wcs0=() loads=() pandas=() out=""
        for _ in $(seq "$RUNS"); do
            read -r a b <<<"$(bench_pair wc -l "$f")"
            wcs+=("$a") wcs0+=("$b")
            line=$("${BENCH_PIN[@]}" "$BIN/csvbench" "$f" 2>/dev/null | tail -1)
            loads+=("$(field load_ms "$line")")
            [ -z "$out" ] && out=$line
            pandas+=("$("${BENCH_PIN[@]}" "$PY" - "$f" <<'PY'
import sys, time
import pandas as pd
t = time.perf_counter()
pd.read_csv(sys.argv[1], comment=";", header=None, parse_dates=[0])
print("%.1f" % ((time.perf_counter() - t) * 1000))
PY
)")
        done
        wc_ms=$(bench_inprocess "${wcs[*]}" "${wcs0[*]}")
        read -r best_load _ <<<"$(bench_stats "${loads[*]}")"
        read -r pandas_ms _ <<<"$(bench_stats "${pandas[*]}")"
        awk -v n="${shape}_$rows" -v fm="$(field file_mb "$out")" -v w="$wc_ms" -v l="$best_load" \
            -v p="$pandas_ms" -v pk="$(field peak_mb "$out")" -v ld="$(bench_load)" 'BEGIN {
            printf "%-18s %8.1f %8.1f %8.1f %8.2f %10.1f %8.1f %8.1f %9.2f  %s\n",
            n, fm, w, l, l / w, p, p / l, pk, pk / fm, ld }'
        largest=$f
        [ "$shape" = plain ] && plain_ms_per_mb=$(awk -v l="$best_load" -v fm="$(field file_mb "$out")" 'BEGIN { printf "%.3f", l / fm }')
    done
done

# Long lines: 40 of 15 MiB and 600 of 1 MiB, some 600 MB each.
echo "long lines; best of $RUNS loads, peak of the first"
printf '%-18s %8s %8s %10s %10s %8s %9s\n' file file_MB load_ms ms/MB ms/MB/plain peak_MB peak/file
for spec in 40:15728640 600:1048576; do
    rows=${spec%%:*} bytes=${spec##*:}
    f="$DATA/long_${rows}x${bytes}.csv"
    [ -s "$f" ] || "$BIN/csvgen" "$rows" "$f" --line-bytes "$bytes"
    cat "$f" >/dev/null
    loads=() out=""
    for _ in $(seq "$RUNS"); do
        line=$("${BENCH_PIN[@]}" "$BIN/csvbench" "$f" 2>/dev/null | tail -1)
        loads+=("$(field load_ms "$line")")
        [ -z "$out" ] && out=$line
    done
    read -r best_load _ <<<"$(bench_stats "${loads[*]}")"
    awk -v n="long_${rows}x$((bytes >> 10))K" -v fm="$(field file_mb "$out")" -v l="$best_load" \
        -v p="${plain_ms_per_mb:-0}" -v pk="$(field peak_mb "$out")" 'BEGIN {
        printf "%-18s %8.1f %8.1f %10.3f %10.2f %8.1f %9.2f\n",
        n, fm, l, l / fm, (p > 0 ? l / fm / p : 0), pk, pk / fm }'
done
# Full redraws at line widths 1 and 3, side by side: a wide line costs what a thin one does.
printf '%-10s %8s %8s %10s %8s %10s\n' line_width plots points median_ms max_ms capture_ms
for width in 1 3; do
    line=$("$BIN/csvbench" "$largest" --redraw --width "$width" 2>/dev/null | tail -1)
    printf '%-10s %8s %8s %10s %8s %10s\n' "$(field line_width "$line")" "$(field plots "$line")" \
        "$(field points_per_plot "$line")" "$(field redraw_median_ms "$line")" \
        "$(field redraw_max_ms "$line")" "$(field capture_ms "$line")"
done
echo "targets: load/wc <= 4, pd/load >= 25, peak/file <= 2 (long lines 1.5), redraw < 50 ms" \
    "at every width, width 3 within 1.5 times width 1"
