#!/usr/bin/env bash
# The first open of a big file as the user meets it: a fresh viewer process per run, the open
# command with a scripted dialog answer, timed from the answer to the end of the first paint of
# the graph with the data (bench/firstopen.cpp), beside cat and wc -l of the same file in the
# same rounds, with the memory the open took against the file size.
# Like for like, in-process against in-process: ours is timed inside the viewer (its start-up
# and exit left out); cat and wc -l are timed as their best whole process (hyperfine -N) less
# their best on an empty file, which leaves out their start-up and exit the same way.
# Usage: bash bench/firstopen.sh <bin-dir>
#   TV_BENCH_CPUS=0,1   run every command on these cores only (taskset)
#   TV_FIRST_RUNS=5     rounds; each round runs every command once, so all meet the same load
#   TV_BENCH_DATA       where the files are generated (default /tmp/tv-csv-bench, shared with
#                       csv_bench.sh)
#   TV_FIRST_QPA        offscreen, or xcb on a private Xvfb at :55 (default: xcb when Xvfb is
#                       installed)
set -euo pipefail
BIN=$(cd "${1:?usage: firstopen.sh <bin-dir>}" && pwd)
DATA=${TV_BENCH_DATA:-/tmp/tv-csv-bench}
RUNS=${TV_FIRST_RUNS:-5}
mkdir -p "$DATA"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

csv_rows=(1000000 5000000)
files=()
for rows in "${csv_rows[@]}"; do
    for shape in plain padded; do
        f="$DATA/${shape}_$rows.csv"
        if [ ! -s "$f" ]; then
            if [ "$shape" = padded ]; then "$BIN/csvgen" "$rows" "$f" --padded; else "$BIN/csvgen" "$rows" "$f"; fi
        fi
        files+=("$f")
    done
done
log="$DATA/20240805134530_QUL4400.LOG"
dat="$DATA/QUL220_20240805.DAT"
[ -s "$log" ] || "$BIN/binary_bench" gen-log 1000000 "$log" >/dev/null
[ -s "$dat" ] || "$BIN/binary_bench" gen-dat 1000000 "$dat" >/dev/null
files+=("$log" "$dat")

# The viewer's program folder: its language files, icons and settings, outside the tree.
prog="$DATA/program"
mkdir -p "$prog"
cp "$BIN"/*.xml "$BIN"/*.ico "$BIN"/SetGraphInfo.default.ini "$prog/"
cp "$prog/SetGraphInfo.default.ini" "$prog/SetGraphInfo.ini"

qpa=${TV_FIRST_QPA:-}
[ -z "$qpa" ] && { command -v Xvfb >/dev/null && qpa=xcb || qpa=offscreen; }
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -f "$BENCH_EMPTY"
}
trap cleanup EXIT
if [ "$qpa" = xcb ]; then
    Xvfb :55 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X55 ] && break; sleep 0.1; done
    sleep 0.2
    if kill -0 "$xvfb" 2>/dev/null; then
        export DISPLAY=:55
    else
        xvfb="" qpa=offscreen  # display :55 is taken: no window system of our own
    fi
fi
export QT_QPA_PLATFORM=$qpa

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

cores=${TV_BENCH_CPUS:-all $(nproc)}
echo "first open, cores: $cores, platform: $qpa, best and median of $RUNS rounds"
echo "timed in-process against in-process: ours inside a fresh viewer, from the dialog's answer to the end of"
echo "the first paint of the graph with the data; cat and wc -l as their best whole process (hyperfine -N)"
echo "less their best on an empty file. peak: the viewer's peak resident memory during the open, less before it."
printf '%-30s %7s %7s %7s %9s %9s %7s %8s %8s %9s  %s\n' file MB cat_ms wc_ms open_best open_med \
    open/wc open/cat peak_MB peak/file load
for f in "${files[@]}"; do
    cat "$f" >/dev/null  # every side reads the file from the page cache
    cats=() cats0=() wcs=() wcs0=() opens=() line=""
    for _ in $(seq "$RUNS"); do
        read -r a b <<<"$(bench_pair cat "$f")"
        cats+=("$a") cats0+=("$b")
        read -r a b <<<"$(bench_pair wc -l "$f")"
        wcs+=("$a") wcs0+=("$b")
        out=$("${BENCH_PIN[@]}" "$BIN/firstopen" "$prog" "$f" 2>/dev/null | tail -1)
        [ -n "$(field open_ms "$out")" ] || { echo "firstopen failed on $f" >&2; exit 1; }
        opens+=("$(field open_ms "$out")")
        line=$out
    done
    cat_best=$(bench_inprocess "${cats[*]}" "${cats0[*]}")
    wc_best=$(bench_inprocess "${wcs[*]}" "${wcs0[*]}")
    read -r open_best open_med <<<"$(bench_stats "${opens[*]}")"
    awk -v n="$(basename "$f")" -v mb="$(field file_mb "$line")" -v c="$cat_best" -v w="$wc_best" \
        -v ob="$open_best" -v om="$open_med" -v pk="$(field peak_mb "$line")" \
        -v ld="$(bench_load)" 'BEGIN {
        printf "%-30s %7.1f %7.1f %7.1f %9.1f %9.1f %7.2f %8.2f %8.1f %9.2f  %s\n",
            n, mb, c, w, ob, om, ob / w, ob / c, pk, pk / mb, ld }'
done
echo "targets on 8 cores: open/wc <= 5 for 5,000,000 rows, <= 8 for 1,000,000; peak/file <= 2"
