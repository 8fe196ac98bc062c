#!/bin/sh
# Times quorvel-cli's batch conversion of 64 pictures with --jobs N (default: the number of
# processors) against --jobs 1: 64 BMP files, once plain and once with --report (which reads every
# pixel of each picture), and against N separate processes of one conversion each; then 64
# photo-like JPEG files, plain and with --report. Prints the ratios.
# usage: bench/batch_jobs.sh [BUILD_DIR [WORK_DIR [N]]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
writer=$build/bench/write_photo
jobs=${3:-$(nproc)}
runs=5
count=64
width=1600
height=1200
photo_width=3000
photo_height=2000

for tool in "$cli" "$writer"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/in" "$work/photos"

write_busy_bmps "$work/in" "$count" "$width" "$height"
# 64 different JPEG files of a photo-like scene.
"$writer" "$work/photos" "$photo_width" "$photo_height" "$count"
cat "$work"/in/*.bmp "$work"/photos/*.jpg >/dev/null
echo "input: $count ${width}x${height} 24-bit BMP files in $work/in,"
echo "       $count ${photo_width}x${photo_height} JPEG files in $work/photos; N = $jobs"

# Best wall-clock time of $runs runs, each into a fresh output folder.
measure() {
    best=""
    i=0
    while [ $i -lt $runs ]; do
        rm -rf "$work/out"
        mkdir "$work/out"
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$best" ] || less "$t" "$best"; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

one_per_process() {
    ls "$work"/in/*.bmp | xargs -P "$jobs" -n 1 "$cli" convert --out-dir "$work/out"
}

serial=$(measure "$cli" convert --jobs 1 --out-dir "$work/out" "$work"/in/*.bmp)
parallel=$(measure "$cli" convert --jobs "$jobs" --out-dir "$work/out" "$work"/in/*.bmp)
processes=$(measure one_per_process)
report_serial=$(measure "$cli" convert --report --jobs 1 --out-dir "$work/out" "$work"/in/*.bmp)
report_parallel=$(measure "$cli" convert --report --jobs "$jobs" --out-dir "$work/out" \
    "$work"/in/*.bmp)

jpeg_serial=$(measure "$cli" convert --jobs 1 --out-dir "$work/out" "$work"/photos/*.jpg)
jpeg_parallel=$(measure "$cli" convert --jobs "$jobs" --out-dir "$work/out" "$work"/photos/*.jpg)
jpeg_report_serial=$(measure "$cli" convert --report --jobs 1 --out-dir "$work/out" \
    "$work"/photos/*.jpg)
jpeg_report_parallel=$(measure "$cli" convert --report --jobs "$jobs" --out-dir "$work/out" \
    "$work"/photos/*.jpg)

target=$(awk -v n="$jobs" 'BEGIN { printf "%.1f", 0.7 * n }')
printf '%-48s %10s\n' "best of $runs" "wall s"
printf '%-48s %10.4f\n' "BMP: convert --jobs 1" "$serial"
printf '%-48s %10.4f\n' "BMP: convert --jobs $jobs" "$parallel"
printf '%-48s %10.4f\n' "BMP: $jobs processes of one convert each (xargs -P)" "$processes"
printf '%-48s %10.4f\n' "BMP: convert --report --jobs 1" "$report_serial"
printf '%-48s %10.4f\n' "BMP: convert --report --jobs $jobs" "$report_parallel"
printf '%-48s %10.4f\n' "JPEG: convert --jobs 1" "$jpeg_serial"
printf '%-48s %10.4f\n' "JPEG: convert --jobs $jobs" "$jpeg_parallel"
printf '%-48s %10.4f\n' "JPEG: convert --report --jobs 1" "$jpeg_report_serial"
printf '%-48s %10.4f\n' "JPEG: convert --report --jobs $jobs" "$jpeg_report_parallel"
printf 'BMP:  jobs 1 / jobs %s:                  %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$serial" "$parallel")" "$target"
printf 'BMP:  jobs 1 / %s processes:             %s\n' "$jobs" "$(ratio "$serial" "$processes")"
printf 'BMP:  with --report, jobs 1 / jobs %s:   %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$report_serial" "$report_parallel")" "$target"
printf 'JPEG: jobs 1 / jobs %s:                  %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$jpeg_serial" "$jpeg_parallel")" "$target"
printf 'JPEG: with --report, jobs 1 / jobs %s:   %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$jpeg_report_serial" "$jpeg_report_parallel")" "$target"
