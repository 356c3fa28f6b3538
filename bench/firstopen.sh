#!/usr/bin/env bash
# The first open of a big file as the user meets it, in two modes, each in a fresh viewer
# process per run, beside cat and wc -l of the same file in the same rounds, with the memory
# the open took against the file size:
# - scripted: the open command with the dialog's answer scripted (bench/firstopen.cpp), timed
#   from the answer to the end of the first paint of the graph with the data;
# - real window: the built viewer started as a user starts it, on a private Xvfb with a window
#   manager; the open tool button clicked, the path typed into the real file dialog and Enter
#   pressed with xdotool; timed by the viewer's own trace (TARVELLO_TRACE_OPEN) from that
#   Enter to the end of the first paint of the graph with the data. "repaint" is when the
#   first paint in the viewer's window after Enter ended.
# Beside them the floor: what a fresh process pays to touch as much fresh memory as the open
# took (bench/freshmem: filled in on every core, as the load fills its columns, then written
# once, as the load writes them), once a round; the open less that floor, against wc -l, is
# what the code itself costs.
# Like for like, in-process against in-process: ours is timed inside the viewer (its start-up
# and exit left out); cat and wc -l are timed as their best whole process (hyperfine -N) less
# their best on an empty file, which leaves out their start-up and exit the same way.
# Usage: bash bench/firstopen.sh <bin-dir>
#   TV_BENCH_CPUS=0,1   run every command on these cores only (taskset)
#   TV_FIRST_RUNS=5     rounds; each round runs every command once, so all meet the same load
#   TV_BENCH_DATA       where the files are generated (default /tmp/tv-csv-bench, shared with
#                       csv_bench.sh)
#   TV_FIRST_QPA        scripted mode: offscreen, or xcb on a private Xvfb at :55 (default:
#                       xcb when Xvfb is installed)
#   TV_FIRST_REAL=0     leave the real-window mode out (it needs Xvfb, openbox and xdotool);
#                       its display is the first free one from :56 on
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

# The viewer's program folder: the viewer, its language files, icons and settings, outside
# the tree, as an install has them. Its temporary folder is its own, so a viewer running
# elsewhere on this machine is no earlier copy of this one.
prog="$DATA/program"
mkdir -p "$prog/tmp"
cp "$BIN"/*.xml "$BIN"/*.ico "$BIN"/SetGraphInfo.default.ini "$BIN/Tarvello" "$prog/"
cp "$prog/SetGraphInfo.default.ini" "$prog/SetGraphInfo.ini"

qpa=${TV_FIRST_QPA:-}
[ -z "$qpa" ] && { command -v Xvfb >/dev/null && qpa=xcb || qpa=offscreen; }
real=${TV_FIRST_REAL:-1}
if [ "$real" != 0 ]; then
    for tool in Xvfb openbox xdotool; do
        command -v "$tool" >/dev/null || { echo "real-window mode left out: no $tool"; real=0; }
    done
fi
xvfb="" rxvfb="" rwm="" viewer=""
cleanup() {
    local p
    for p in "$viewer" "$rwm" "$rxvfb" "$xvfb"; do
        if [ -n "$p" ]; then kill "$p" 2>/dev/null || true; fi
    done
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

# The real window's own display: the first free one from :56, another when one is taken
# between the look and the start.
rdisplay=""
if [ "$real" != 0 ]; then
    for n in $(seq 56 99); do
        { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        rxvfb=$!
        for _ in $(seq 50); do
            { [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$rxvfb" 2>/dev/null; } && break
            sleep 0.1
        done
        if kill -0 "$rxvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
            rdisplay=":$n"
            break
        fi
        rxvfb=""
    done
    if [ -z "$rdisplay" ]; then
        echo "real-window mode left out: no free display"
        real=0
    else
        DISPLAY=$rdisplay openbox >/dev/null 2>&1 &
        rwm=$!
        sleep 0.5
    fi
fi

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# Waits until the trace holds a line beginning with the word, at most the seconds given; the
# line, or nothing.
trace_line() {
    local trace=$1 word=$2 most=$3 line=""
    for _ in $(seq $((most * 20))); do
        line=$(grep -m1 "^$word " "$trace" 2>/dev/null || true)
        [ -n "$line" ] && break
        kill -0 "$viewer" 2>/dev/null || break
        sleep 0.05
    done
    echo "$line"
}

# One open in the real window; its trace line into real_out, empty when it failed.
real_open() {
    local f=$1 trace="$prog/trace.txt" line at main active=""
    real_out=""
    : >"$trace"
    DISPLAY=$rdisplay QT_QPA_PLATFORM=xcb TMPDIR="$prog/tmp" TARVELLO_TRACE_OPEN="$trace" \
        "${BENCH_PIN[@]}" "$prog/Tarvello" >/dev/null 2>&1 &
    viewer=$!
    line=$(trace_line "$trace" ready 20)
    at=$(field open_button "$line")
    main=$(DISPLAY=$rdisplay xdotool getactivewindow 2>/dev/null || true)
    if [ -n "$at" ] && [ -n "$main" ]; then
        sleep 0.3  # the viewer idle, as the user finds it
        DISPLAY=$rdisplay xdotool mousemove "${at%,*}" "${at#*,}" click 1 || true
        for _ in $(seq 100); do
            active=$(DISPLAY=$rdisplay xdotool getactivewindow 2>/dev/null || true)
            [ -n "$active" ] && [ "$active" != "$main" ] && break
            sleep 0.05
        done
        if [ -n "$active" ] && [ "$active" != "$main" ]; then
            sleep 0.3  # the dialog's folder read
            DISPLAY=$rdisplay xdotool type --delay 2 "$f" || true
            sleep 0.5  # the completion of the typed name settled
            DISPLAY=$rdisplay xdotool key Return || true
            real_out=$(trace_line "$trace" open 60)
        fi
    fi
    kill "$viewer" 2>/dev/null || true
    wait "$viewer" 2>/dev/null || true
    viewer=""
}

cores=${TV_BENCH_CPUS:-all $(nproc)}
where="left out"
[ -n "$rdisplay" ] && where="on Xvfb $rdisplay with openbox"
echo "first open, cores: $cores, scripted mode on $qpa, real-window mode $where;" \
    "best and median of $RUNS rounds"
echo "timed in-process against in-process: ours inside a fresh viewer to the end of the first paint of the"
echo "graph with the data (scripted: from the dialog's answer; real: from Enter in the file dialog); cat and"
echo "wc -l as their best whole process (hyperfine -N) less their best on an empty file. peak: the viewer's"
echo "peak resident memory during the open, less before it. repaint: from Enter to the end of the first"
echo "paint in the viewer's window, median. floor: a fresh process filling in, then writing once, as much"
echo "fresh memory as the scripted open took, on every core (bench/freshmem), best; -floor/wc: the open less"
echo "the floor, against wc -l."
printf '%-30s %7s %7s %7s %9s %9s %7s %8s %8s %9s %8s %10s  %s\n' file MB cat_ms wc_ms open_best \
    open_med open/wc open/cat peak_MB peak/file floor_ms -floor/wc load
real_rows=()
for f in "${files[@]}"; do
    cat "$f" >/dev/null  # every side reads the file from the page cache
    cats=() cats0=() wcs=() wcs0=() opens=() reals=() repaints=() floors=() line="" rline=""
    for _ in $(seq "$RUNS"); do
        read -r a b <<<"$(bench_pair cat "$f")"
        cats+=("$a") cats0+=("$b")
        read -r a b <<<"$(bench_pair wc -l "$f")"
        wcs+=("$a") wcs0+=("$b")
        out=$("${BENCH_PIN[@]}" "$BIN/firstopen" "$prog" "$f" 2>/dev/null | tail -1)
        [ -n "$(field open_ms "$out")" ] || { echo "firstopen failed on $f" >&2; exit 1; }
        opens+=("$(field open_ms "$out")")
        line=$out
        sleep 2.5  # freed memory goes back to the host after about two seconds: the floor's is fresh
        floor=$("${BENCH_PIN[@]}" "$BIN/freshmem" "$(printf '%.0f' "$(field peak_mb "$out")")" | tail -1)
        floors+=("$(field fresh_ms "$floor")")
        if [ "$real" != 0 ]; then
            real_open "$f"
            [ -n "$(field graph_ms "$real_out")" ] || { echo "real-window open failed on $f" >&2; exit 1; }
            reals+=("$(field graph_ms "$real_out")")
            repaints+=("$(field repaint_ms "$real_out")")
            rline=$real_out
        fi
    done
    cat_best=$(bench_inprocess "${cats[*]}" "${cats0[*]}")
    wc_best=$(bench_inprocess "${wcs[*]}" "${wcs0[*]}")
    read -r open_best open_med <<<"$(bench_stats "${opens[*]}")"
    read -r floor_best _ <<<"$(bench_stats "${floors[*]}")"
    mb=$(field file_mb "$line")
    awk -v n="$(basename "$f")" -v mb="$mb" -v c="$cat_best" -v w="$wc_best" \
        -v ob="$open_best" -v om="$open_med" -v pk="$(field peak_mb "$line")" \
        -v fl="$floor_best" -v ld="$(bench_load)" 'BEGIN {
        printf "%-30s %7.1f %7.1f %7.1f %9.1f %9.1f %7.2f %8.2f %8.1f %9.2f %8.1f %10.2f  %s\n",
            n, mb, c, w, ob, om, ob / w, ob / c, pk, pk / mb, fl, (ob - fl) / w, ld }'
    if [ "$real" != 0 ]; then
        read -r real_best real_med <<<"$(bench_stats "${reals[*]}")"
        read -r _ repaint_med <<<"$(bench_stats "${repaints[*]}")"
        real_rows+=("$(awk -v n="$(basename "$f")" -v mb="$mb" -v w="$wc_best" -v ob="$real_best" \
            -v om="$real_med" -v rp="$repaint_med" \
            -v pk="$(field peak_mb "$rline")" -v st="$(field start_mb "$rline")" \
            -v fl="$floor_best" -v ld="$(bench_load)" 'BEGIN {
            printf "%-30s %7.1f %7.1f %9.1f %9.1f %7.2f %10.1f %8.1f %9.2f %8.1f %10.2f  %s\n",
                n, mb, w, ob, om, ob / w, rp, pk - st, (pk - st) / mb, fl, (ob - fl) / w, ld }')")
    fi
done
echo "targets on 8 cores: open/wc <= 5 for 5,000,000 rows, <= 8 for 1,000,000; peak/file <= 2"
if [ "$real" != 0 ]; then
    echo "real window (the same rounds; wc_ms as above):"
    printf '%-30s %7s %7s %9s %9s %7s %10s %8s %9s %8s %10s  %s\n' file MB wc_ms open_best \
        open_med open/wc repaint_ms peak_MB peak/file floor_ms -floor/wc load
    printf '%s\n' "${real_rows[@]}"
    echo "targets on 8 cores: open/wc <= 6 for 5,000,000 rows, <= 10 for 1,000,000; peak/file <= 2"
fi
