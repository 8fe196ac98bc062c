#!/bin/sh
# Times quorvel-cli's convert --report of a 6000 by 4000 24-bit BMP, photo-like PNG and JPEG
# against the conversion alone, and the BMP's --resample area against a plain read of the file
# (cat FILE >/dev/null), each pair run in turn; the report's decode feeds both the conversion and
# the original it measures against, so its extra is the average of every row and the readout's
# own arithmetic.
# usage: bench/compare_readout.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
writer=$build/bench/write_photo
runs=9

for tool in "$cli" "$writer"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-readout.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

write_busy_bmp "$work/big.bmp" 6000 4000
"$writer" "$work"
echo "input: 6000x4000 big.bmp $(wc -c <"$work/big.bmp") bytes, photo.png $(wc -c <"$work/photo.png")" \
    "bytes, photo.jpg $(wc -c <"$work/photo.jpg") bytes"

cat "$work/big.bmp" "$work/photo.png" "$work/photo.jpg" >/dev/null
printf '%-44s %10s %10s %7s\n' "best of $runs, wall seconds" "--report" "alone" "ratio"
for input in big.bmp photo.png photo.jpg; do
    convert="'$cli' convert '$work/$input' -o '$work/out.d88'"
    set -- $(pair "$convert --report" "$convert")
    printf '%-44s %10.4f %10.4f %7s\n' "quorvel-cli convert $input" "$1" "$2" "$(ratio "$1" "$2")"
done
echo "(target: --report at most 1.3 times the conversion alone)"

set -- $(pair "'$cli' convert '$work/big.bmp' -o '$work/out.d88' --resample area" \
    "cat '$work/big.bmp' >/dev/null")
printf '%-44s %10.4f\n' "quorvel-cli convert big.bmp --resample area" "$1"
printf '%-44s %10.4f\n' "cat big.bmp >/dev/null" "$2"
printf 'BMP: area / cat:  %s   (target: at most 1.2)\n' "$(ratio "$1" "$2")"
