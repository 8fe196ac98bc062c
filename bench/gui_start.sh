#!/usr/bin/env bash
# Times the desktop program's start, from exec to the first exposure of its main window, with
# bench/start_probe: on Qt's offscreen platform, on a bare Xvfb display and under openbox on it.
# Prints the best and the median of RUNS starts of each; the target is under 100 ms.
# usage: bench/gui_start.sh [BUILD_DIR [RUNS]]
set -euo pipefail

build=${1:-build}
runs=${2:-15}
probe=$build/bench/start_probe
[ -x "$probe" ] || { echo "missing $probe: build the tree with benchmarks" >&2; exit 2; }

scratch=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# Each start with settings and a runtime folder of its own, so that no start finds another.
start_once() {
    local home
    home=$(mktemp -d "$scratch/home.XXXXXX")
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" "$@" \
        python3 -c 'import os, sys, time
os.environ["QUORVEL_PROBE_EXEC_NS"] = str(time.time_ns())
os.execv(sys.argv[1], sys.argv[1:])' "$probe" 2>/dev/null |
        sed -n 's/^exec to first expose \([0-9.]*\) ms.*/\1/p'
}

report() {
    local name=$1
    shift
    local times=()
    start_once "$@" >/dev/null  # the libraries into the page cache
    for _ in $(seq "$runs"); do times+=("$(start_once "$@")"); done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" -v n="$runs" '
        { t[NR] = $1 }
        END { printf "%-22s best %6.1f ms, median %6.1f ms (%d starts)\n", name, t[1], t[int((n + 1) / 2)], n }'
}

report "offscreen" QT_QPA_PLATFORM=offscreen

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: no X11 figures" >&2; exit 0; }
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=:$(cat "$scratch/display")
report "xcb on Xvfb" QT_QPA_PLATFORM=xcb DISPLAY="$display"
if command -v openbox >/dev/null; then
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    report "xcb, openbox on Xvfb" QT_QPA_PLATFORM=xcb DISPLAY="$display"
fi
