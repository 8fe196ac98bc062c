#!/bin/sh
# Times quorvel-cli's conversion of a 6000 by 4000 24-bit BMP and of a photo-like JPEG of the same
# size with --resample area against the default point sampling, each pair run in turn, reports
# the peak memory of both, and prints the PSNR table of conversion_quality for its own
# photo-like pictures and for the photos of Debian's mate-backgrounds when they are installed.
# usage: bench/compare_conversion_options.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
writer=$build/bench/write_photo
usage=$build/bench/peak_rss
quality=$build/bench/conversion_quality
photos=/usr/share/backgrounds/mate/nature
runs=9

for tool in "$cli" "$writer" "$usage" "$quality"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-options.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

write_busy_bmp "$work/big.bmp" 6000 4000
"$writer" "$work"
echo "input: 6000x4000 big.bmp $(wc -c <"$work/big.bmp") bytes, photo.jpg $(wc -c <"$work/photo.jpg") bytes"



peak() {
    rm -f "$work/out.d88"
    "$usage" "$cli" convert "$@" -o "$work/out.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p'
}

cat "$work/big.bmp" "$work/photo.jpg" >/dev/null
for input in big.bmp photo.jpg; do
    convert="'$cli' convert '$work/$input' -o '$work/out.d88'"
    set -- $(pair "$convert" "$convert --resample area")
    case $input in
        *.bmp) bmp_point=$1; bmp_area=$2 ;;
        *) jpg_point=$1; jpg_area=$2 ;;
    esac
done

printf '%-44s %10s %10s\n' "best of $runs, wall seconds" "point" "area"
printf '%-44s %10.4f %10.4f\n' "quorvel-cli convert big.bmp" "$bmp_point" "$bmp_area"
printf '%-44s %10.4f %10.4f\n' "quorvel-cli convert photo.jpg" "$jpg_point" "$jpg_area"
printf 'BMP:  area / point:  %s   (target: at most 1.5)\n' "$(ratio "$bmp_area" "$bmp_point")"
printf 'JPEG: area / point:  %s   (target: at most 1.5)\n' "$(ratio "$jpg_area" "$jpg_point")"
printf 'peak RSS, KiB: BMP point %s, area %s; JPEG point %s, area %s   (target: under 32768)\n' \
    "$(peak "$work/big.bmp")" "$(peak "$work/big.bmp" --resample area)" \
    "$(peak "$work/photo.jpg")" "$(peak "$work/photo.jpg" --resample area)"
echo

if [ -d "$photos" ]; then
    "$quality" && "$quality" "$photos"/*.jpg | tail -n +2
else
    "$quality"
    echo "(apt-get install mate-backgrounds for the table of its photos of $photos)"
fi
