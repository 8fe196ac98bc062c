#!/bin/sh
# Times quorvel-cli's conversion of one large 24-bit BMP against a program that only reads the
# sampled pixels and against ImageMagick's resize, and reports the CLI's peak memory.
# usage: bench/compare_imagemagick.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
baseline=$build/bench/baseline_sample_read
usage=$build/bench/peak_rss
runs=11
width=6000
height=4000

for tool in "$cli" "$baseline" "$usage"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with QUORVEL_BUILD_BENCH=ON" >&2; exit 2; }
done
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 2; }

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

write_busy_bmp "$work/big.bmp" "$width" "$height"
echo "input: ${width}x${height} 24-bit BMP, $(wc -c <"$work/big.bmp") bytes, in $work"


# Best wall-clock and best processor time (user and system) of $runs runs, in seconds.
measure() {
    wall=""
    cpu=""
    i=0
    while [ $i -lt $runs ]; do
        rm -f "$work/big.d88" "$work/out.bmp"
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$wall" ] || less "$t" "$wall"; then wall=$t; fi
        rm -f "$work/big.d88" "$work/out.bmp"
        c=$("$usage" "$@" 2>&1 >/dev/null | sed -n 's/^Processor seconds: //p')
        if [ -z "$cpu" ] || less "$c" "$cpu"; then cpu=$c; fi
        i=$((i + 1))
    done
    echo "$wall $cpu"
}

cat "$work/big.bmp" >/dev/null
set -- $(measure "$cli" convert "$work/big.bmp" -o "$work/big.d88"); cli_wall=$1; cli_cpu=$2
set -- $(measure "$baseline" "$work/big.bmp"); base_wall=$1; base_cpu=$2
set -- $(measure convert "$work/big.bmp" -resize 320x200 "$work/out.bmp"); im_wall=$1; im_cpu=$2

rm -f "$work/big.d88"
if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
    rss_kb=$(/usr/bin/time -v "$cli" convert "$work/big.bmp" -o "$work/big.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p')
else
    rss_kb=$("$usage" "$cli" convert "$work/big.bmp" -o "$work/big.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p')
fi

printf '%-32s %10s %10s\n' "best of $runs" "wall s" "cpu s"
printf '%-32s %10.4f %10.4f\n' "quorvel-cli convert -o big.d88" "$cli_wall" "$cli_cpu"
printf '%-32s %10.4f %10.4f\n' "baseline (sampled reads only)" "$base_wall" "$base_cpu"
printf '%-32s %10.4f %10.4f\n' "ImageMagick convert -resize" "$im_wall" "$im_cpu"
printf 'CLI / baseline:      wall %.2f, cpu %.2f   (target: at most 1.6)\n' \
    "$(ratio "$cli_wall" "$base_wall")" "$(ratio "$cli_cpu" "$base_cpu")"
printf 'ImageMagick / CLI:   wall %.1f, cpu %.1f   (target: at least 50)\n' \
    "$(ratio "$im_wall" "$cli_wall")" "$(ratio "$im_cpu" "$cli_cpu")"
printf 'CLI peak RSS:        %s KiB   (target: under 32768)\n' "$rss_kb"
