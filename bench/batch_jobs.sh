#!/bin/sh
# Times quorvel-cli's batch conversion of 64 pictures with --jobs N (default: the number of
# processors) against --jobs 1, once plain and once with --report (which reads every pixel of
# each picture), and against N separate processes of one conversion each; prints the ratios.
# usage: bench/batch_jobs.sh [BUILD_DIR [WORK_DIR [N]]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu

build=${1:-build}
cli=$build/src/cli/quorvel-cli
jobs=${3:-$(nproc)}
runs=5
count=64
width=1600
height=1200

[ -x "$cli" ] || { echo "missing $cli: build the tree first" >&2; exit 2; }

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/in"

# 64 different 24-bit BMP files, each a shifted copy of one busy pattern.
python3 - "$work/in" "$count" "$width" "$height" <<'PY'
import struct, sys
folder, count, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
stride = (w * 3 + 3) // 4 * 4
base = bytes((i * 7 + (i // 3) * 13) & 0xFF for i in range(stride * 2))
for n in range(count):
    with open(f"{folder}/p{n:02d}.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0))
        for y in range(h):
            s = (y * 3 + n * 11) % stride
            f.write(base[s:s + stride])
PY
cat "$work"/in/*.bmp >/dev/null
echo "input: $count ${width}x${height} 24-bit BMP files in $work/in; N = $jobs"

now() { date +%s.%N; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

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

target=$(awk -v n="$jobs" 'BEGIN { printf "%.1f", 0.6 * n }')
printf '%-44s %10s\n' "best of $runs" "wall s"
printf '%-44s %10.4f\n' "convert --jobs 1" "$serial"
printf '%-44s %10.4f\n' "convert --jobs $jobs" "$parallel"
printf '%-44s %10.4f\n' "$jobs processes of one convert each (xargs -P)" "$processes"
printf '%-44s %10.4f\n' "convert --report --jobs 1" "$report_serial"
printf '%-44s %10.4f\n' "convert --report --jobs $jobs" "$report_parallel"
printf 'jobs 1 / jobs %s:                     %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$serial" "$parallel")" "$target"
printf 'jobs 1 / %s processes:                %s\n' "$jobs" "$(ratio "$serial" "$processes")"
printf 'with --report, jobs 1 / jobs %s:      %s   (target: at least %s)\n' "$jobs" \
    "$(ratio "$report_serial" "$report_parallel")" "$target"
