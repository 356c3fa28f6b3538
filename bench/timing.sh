# Timing helpers of the benchmark scripts (sourced). A reference tool is timed in-process the
# way our programs time themselves: its best whole process (hyperfine -N) less its best on an
# empty file, which is its start-up and exit.
#   TV_BENCH_CPUS=0,1   run every command on these cores only (taskset)
BENCH_PIN=()
[ -n "${TV_BENCH_CPUS:-}" ] && BENCH_PIN=(taskset -c "$TV_BENCH_CPUS")
BENCH_EMPTY=${BENCH_EMPTY:-$(mktemp /tmp/tv-bench-empty.XXXXXX)}
: >"$BENCH_EMPTY"

# Whole-process times in ms of the commands, each run once in turn.
bench_once() {
    local args=() c out
    out=$(mktemp /tmp/tv-bench-round.XXXXXX)
    for c in "$@"; do args+=("${BENCH_PIN[*]:+${BENCH_PIN[*]} }$c"); done
    hyperfine -N --runs 1 --style none --export-csv "$out" "${args[@]}" >/dev/null 2>&1
    # The mean is the seventh field from the end: a command may hold commas.
    awk -F, 'NR > 1 { printf "%s ", $(NF - 6) * 1000 }' "$out"
    rm -f "$out"
}
# One round of `tool [args] file`: the ms of its whole process on the file and on an empty
# file, one after the other.
bench_pair() {
    local file=${*: -1}
    set -- "${@:1:$#-1}"
    bench_once "$* $file" "$* $BENCH_EMPTY"
}
# The in-process ms from the rounds' times on the file and on the empty file: best less best
# (a best of differences would pick the noise).
bench_inprocess() {
    local a b
    read -r a _ <<<"$(bench_stats "$1")"
    read -r b _ <<<"$(bench_stats "$2")"
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", a - b }'
}
# Best and median of the numbers given.
bench_stats() {
    tr ' ' '\n' <<<"$*" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
        printf "%.1f %.1f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
bench_load() { cut -d' ' -f1-3 /proc/loadavg; }
