#!/usr/bin/env bash
# Runs every benchmark; each prints its figures and ratios against references measured in
# the same run. Usage: bench/run.sh BIN_DIR
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for script in csv_bench.sh binary_bench.sh splitter_bench.sh firstopen.sh; do
    if [ -f "$here/$script" ]; then
        echo "== $script"
        bash "$here/$script" "$bin"
    fi
done
# The first open again on two cores, as a small machine has.
if [ "$(nproc)" -gt 2 ]; then
    echo "== firstopen.sh on two cores"
    TV_BENCH_CPUS=0,1 bash "$here/firstopen.sh" "$bin"
fi
echo "== table window (in-process against in-process: the window against reading its texts once)"
QT_QPA_PLATFORM=offscreen "$bin/table_bench" 5000000
