#!/bin/sh
# Times quorvel-cli's conversion of a 6000 by 4000 photo-like JPEG and PNG against libjpeg-turbo's
# djpeg at 1/8 scale and libvips' vipsthumbnail, each pair run in turn, and reports the CLI's
# peak memory.
# usage: bench/compare_photo_decoders.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
cli=$build/src/cli/quorvel-cli
writer=$build/bench/write_photo
usage=$build/bench/peak_rss
runs=9

for tool in "$cli" "$writer" "$usage"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done
for tool in djpeg vipsthumbnail; do
    command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-photo.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$writer" "$work"
echo "input: 6000x4000 photo.jpg $(wc -c <"$work/photo.jpg") bytes, photo.png $(wc -c <"$work/photo.png") bytes"


cat "$work/photo.jpg" "$work/photo.png" >/dev/null
convert_jpg="'$cli' convert '$work/photo.jpg' -o '$work/out.d88'"
convert_png="'$cli' convert '$work/photo.png' -o '$work/out.d88'"
set -- $(pair "$convert_jpg" "djpeg -scale 1/8 -outfile '$work/out.ppm' '$work/photo.jpg'")
jpg_cli=$1; djpeg_time=$2
set -- $(pair "$convert_jpg" "vipsthumbnail -s 320x200 '$work/photo.jpg' -o '$work/out.jpg'")
jpg_cli2=$1; vips_jpg=$2
set -- $(pair "$convert_png" "vipsthumbnail -s 320x200 '$work/photo.png' -o '$work/out.png'")
png_cli=$1; vips_png=$2
jpg_rss=$(peak "$work/photo.jpg")
png_rss=$(peak "$work/photo.png")

printf '%-44s %10s\n' "best of $runs, wall seconds" ""
printf '%-44s %10.4f\n' "quorvel-cli convert photo.jpg" "$jpg_cli"
printf '%-44s %10.4f\n' "djpeg -scale 1/8 photo.jpg" "$djpeg_time"
printf '%-44s %10.4f\n' "vipsthumbnail -s 320x200 photo.jpg" "$vips_jpg"
printf '%-44s %10.4f\n' "quorvel-cli convert photo.png" "$png_cli"
printf '%-44s %10.4f\n' "vipsthumbnail -s 320x200 photo.png" "$vips_png"
printf 'JPEG: CLI / djpeg 1/8:         %s   (target: at most 1.3)\n' "$(ratio "$jpg_cli" "$djpeg_time")"
printf 'JPEG: vipsthumbnail / CLI:     %s   (target: above 1)\n' "$(ratio "$vips_jpg" "$jpg_cli2")"
printf 'PNG:  vipsthumbnail / CLI:     %s   (target: above 1)\n' "$(ratio "$vips_png" "$png_cli")"
printf 'CLI peak RSS: JPEG %s KiB, PNG %s KiB   (target: under 32768)\n' "$jpg_rss" "$png_rss"
