#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several at once. Each starts from
# its corpus of earlier runs, the hand-made edge files of tests/fuzz/seeds and the heads of the
# sample files. Fails when a target finds a crash, a sanitizer report or a broken property
# (the input that did it is kept beside the logs); prints the executions each target reached.
# usage: fuzz.sh BUILD-FOLDER [SECONDS-PER-TARGET [TARGETS-AT-ONCE]]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=$root/tests/fuzz/seeds
run=$build/fuzz-run
mkdir -p "$run/logs" "$run/found"

# Samples of every kind, cut to sizes a fuzzer works with.
samples=$run/samples
rm -rf "$samples"
"$build/bin/tvsamples" "$run/sample-files" > /dev/null
head_of() {  # KIND BYTES FILE...
    local kind=$1 bytes=$2
    shift 2
    mkdir -p "$samples/$kind"
    for f in "$@"; do head -c "$bytes" "$f" > "$samples/$kind/$(basename "$f")"; done
}
head_of csv 2048 "$run"/sample-files/*.csv
head_of log 1024 "$run"/sample-files/*.LOG
head_of dat 2048 "$run"/sample-files/*.DAT
head_of rewrite 2048 "$run"/sample-files/OLDFORMAT_CH1.csv "$run"/sample-files/QUL4100_CH1.csv
head_of language 4096 "$root"/resources/DataString-r*.xml
# A profile input begins with the section, key and value to write, each ended by a zero byte.
mkdir -p "$samples/profile"
printf 'Color\0Plots_Color_1\0255\0' | cat - "$root/resources/SetGraphInfo.default.ini" \
    > "$samples/profile/settings.ini"
printf 'Graph\0026\0Loading/\0' | cat - "$root/resources/DataString-rUS.xml" \
    > "$samples/profile/language.xml"

targets=(csv_fuzz log_fuzz dat_fuzz profile_fuzz language_fuzz rewrite_fuzz split_rows_fuzz
         split_days_fuzz)
declare -A kind=([csv_fuzz]=csv [log_fuzz]=log [dat_fuzz]=dat [profile_fuzz]=profile
                 [language_fuzz]=language [rewrite_fuzz]=rewrite [split_rows_fuzz]=split
                 [split_days_fuzz]=split)
samples_of() { [ "$1" = split ] && echo csv || echo "$1"; }

fuzz_one() {
    local target=$1 k=${kind[$1]}
    local corpus=$run/corpus/$target
    mkdir -p "$corpus"
    # Inputs of a few kilobytes: a data file's every structure fits, and no one line can cost
    # the readers much memory.
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$run/found/$target-" \
        "$corpus" "$seeds/$k" "$samples/$(samples_of "$k")" > "$run/logs/$target.log" 2>&1
}

failed=0
pids=()
names=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$target" &
    pids+=($!)
    names+=("$target")
done
for i in "${!pids[@]}"; do
    target=${names[$i]}
    log=$run/logs/$target.log
    if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    printf '%-16s %-6s %12s executions in %s s\n' "$target" "$status" "${execs:-?}" "$seconds"
    if [ "$status" = FAILED ]; then
        grep -E 'property failed|ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
        echo "  log: $log"
    fi
done
exit $failed
