#!/usr/bin/env bash
# Starts the viewer from the build folder, with the sample files beside it in samples/.
# Without a display (a headless machine) it runs under a virtual X server.
set -euo pipefail
bin=${1:-build/bin}
if [ -x "$bin/tvsamples" ] && [ ! -d "$bin/samples" ]; then
    "$bin/tvsamples" "$bin/samples"
fi
[ -d "$bin/samples" ] && echo "Sample files: $(cd "$bin/samples" && pwd)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/Tarvello"
fi
echo "No display found: running under Xvfb (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/Tarvello"
