#!/bin/sh
# Writes a 6000 by 4000 photo-like JPEG and PNG and times, after the load of each, what every
# change of the settings costs the dialog's preview and OK's conversion (bench/setting_changes),
# against the first load; the target for the JPEG is 50 ms a change.
# usage: bench/setting_changes.sh [BUILD_DIR [WORK_DIR [RUNS]]]
set -eu

build=${1:-build}
runs=${3:-7}
writer=$build/bench/write_photo
timer=$build/bench/setting_changes
for tool in "$writer" "$timer"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-settings.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$writer" "$work"
"$timer" "$work/photo.jpg" "$work/photo.png" --runs "$runs"
