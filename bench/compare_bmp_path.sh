#!/bin/sh
# Times the BMP path of quorvel-cli as whole processes, each run in turn with its yardstick: the
# default conversion of a 6000 by 4000 24-bit BMP to a disk image against the program that only
# maps the file and reads the 64000 sampled pixels, and `quorvel-cli --version` (the start alone:
# loading and binding the program and its libraries) against /bin/true. Prints the medians and
# the median of the pairwise ratios.
# usage: bench/compare_bmp_path.sh [BUILD_DIR [WORK_DIR [RUNS]]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards; RUNS pairs of each (default 100).
set -eu
here=$(dirname "$0")
. "$here/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
baseline=$build/bench/baseline_sample_read
pairs=$build/bench/paired_runs
runs=${3:-100}
width=6000
height=4000

for tool in "$cli" "$baseline" "$pairs"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-bmp-path.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

write_busy_bmp "$work/big.bmp" "$width" "$height"
cat "$work/big.bmp" >/dev/null
echo "input: ${width}x${height} 24-bit BMP, $(wc -c <"$work/big.bmp") bytes, in $work"

set -- $("$pairs" -n "$runs" "$cli" convert "$work/big.bmp" -o "$work/big.d88" \
    --vs "$baseline" "$work/big.bmp")
convert_s=$1 floor_s=$2 convert_ratio=$3
set -- $("$pairs" -n "$runs" "$cli" --version --vs /bin/true)
version_s=$1 true_s=$2 version_ratio=$3

printf '%-40s %10s %10s %7s\n' "median of $runs pairs" "wall s" "yardstick" "ratio"
printf '%-40s %10.5f %10.5f %7s   (target: at most 1.6)\n' \
    "convert big.bmp -o big.d88 / sampled read" "$convert_s" "$floor_s" "$convert_ratio"
printf '%-40s %10.5f %10.5f %7s   (target: at most 1.6)\n' \
    "--version / /bin/true" "$version_s" "$true_s" "$version_ratio"
