#!/usr/bin/env bash
# The splitter's benchmark: a row split and a day split of a 5,000,000-row data file, timed in
# one run against `wc -l` and GNU `split -l` on the same file and against a pandas splitter of
# the same job, with the peak memory of each split on a 1,000,000-row and the 5,000,000-row file.
#   bash bench/splitter_bench.sh [BIN_DIR]      (BIN_DIR holds splitter_bench; default build/bin)
# The data files live in $SPLIT_BENCH_DIR (default /tmp/ostrand-bench), never in the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
tool=$bin/splitter_bench
[ -x "$tool" ] || { echo "no $tool: build the project first" >&2; exit 1; }
bash "$root/scripts/install-deps.sh" --bench
python=/usr/bin/python3  # Debian's, with python3-pandas
work=${SPLIT_BENCH_DIR:-/tmp/ostrand-bench}
mkdir -p "$work"
big=$work/rows5m.csv
small=$work/rows1m.csv
[ -s "$big" ] || "$tool" gen 5000000 "$big"
[ -s "$small" ] || "$tool" gen 1000000 "$small"
out=$work/pieces
rows_n=500000
days_d=7
runs=7

# Wall time of one run in seconds; the pieces folder is emptied first.
timed() {
    local start end
    rm -rf "$out" && mkdir -p "$out"
    start=$EPOCHREALTIME
    "$@" >/dev/null
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
lower() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
peak_kb() {
    rm -rf "$out" && mkdir -p "$out"
    /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cat "$big" "$small" >/dev/null  # both files in the page cache
echo "machine: $(nproc) cores, load $(cut -d" " -f1-3 /proc/loadavg)"
echo "timed whole process against whole process: every job and reference is one process, start to exit"
echo "input: $big ($(stat -c %s "$big") bytes, $(wc -l <"$big") lines); rows N=$rows_n, days D=$days_d"
# The jobs take turns, round after round, so that each meets the same machine; each keeps its
# best time.
wc_t="" split_t="" rows_t="" days_t=""
for _ in $(seq "$runs"); do
    wc_t=$(lower "$(timed wc -l "$big")" "$wc_t")
    split_t=$(lower "$(timed split -l "$rows_n" "$big" "$out/x")" "$split_t")
    rows_t=$(lower "$(timed "$tool" rows "$big" "$out" "$rows_n")" "$rows_t")
    days_t=$(lower "$(timed "$tool" days "$big" "$out" "$days_d")" "$days_t")
done
echo "pandas splits (one run each, this takes a while)..."
pandas_rows_t=$(timed "$python" "$root/bench/splitter_pandas.py" rows "$big" "$out" "$rows_n")
pandas_days_t=$(timed "$python" "$root/bench/splitter_pandas.py" days "$big" "$out" "$days_d")

printf '%-22s %9s  %s\n' "job" "seconds" "ratio"
printf '%-22s %9s  %s\n' "wc -l" "$wc_t" "1.00 x wc"
printf '%-22s %9s  %s\n' "split -l" "$split_t" "$(ratio "$split_t" "$wc_t") x wc"
printf '%-22s %9s  %s\n' "row split" "$rows_t" "$(ratio "$rows_t" "$wc_t") x wc (target <= 2.5)"
printf '%-22s %9s  %s\n' "day split" "$days_t" "$(ratio "$days_t" "$wc_t") x wc (target <= 2.5)"
printf '%-22s %9s  %s\n' "pandas row split" "$pandas_rows_t" "$(ratio "$pandas_rows_t" "$rows_t") x ours (target >= 50)"
printf '%-22s %9s  %s\n' "pandas day split" "$pandas_days_t" "$(ratio "$pandas_days_t" "$days_t") x ours (target >= 50)"
echo "peak memory (KB), 1,000,000 rows -> 5,000,000 rows:"
printf '%-22s %9s -> %s\n' "row split" "$(peak_kb "$tool" rows "$small" "$out" "$rows_n")" \
    "$(peak_kb "$tool" rows "$big" "$out" "$rows_n")"
printf '%-22s %9s -> %s\n' "day split" "$(peak_kb "$tool" days "$small" "$out" "$days_d")" \
    "$(peak_kb "$tool" days "$big" "$out" "$days_d")"
rm -rf "$out"
