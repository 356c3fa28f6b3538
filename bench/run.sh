#!/usr/bin/env bash
# Runs every benchmark; each prints its figures and ratios against references measured in
# the same run. Usage: bench/run.sh BIN_DIR
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for script in csv_bench.sh binary_bench.sh splitter_bench.sh; do
    if [ -f "$here/$script" ]; then
        echo "== $script"
        bash "$here/$script" "$bin"
    fi
done
echo "== table window"
QT_QPA_PLATFORM=offscreen "$bin/table_bench" 5000000
