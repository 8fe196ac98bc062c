#!/usr/bin/env bash
# Starts the desktop program on a virtual X display, saves a screenshot of the screen and ends it.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
output=${2:-docs/screenshot.png}
program="$build/src/app/quorvel"
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }

if [ -z "${QUORVEL_ON_XVFB:-}" ]; then
    QUORVEL_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
        "$0" "$build" "$output"
fi

# A window manager draws the caption; without one the window has no title bar.
wm_pid=""
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
sleep 3
import -window root "$output"
# The screen around the window is plain black; keep the window.
convert "$output" -trim +repage "$output"
kill "$pid"
wait "$pid" 2>/dev/null || true
if [ -n "$wm_pid" ]; then
    kill "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
fi
echo "saved $output"
