#!/bin/sh
# Decodes a 6000 by 4000 photo-like Adam7 PNG, interlaced GIF and EXIF-turned JPEG in the
# decoder's own order into a sink that keeps nothing (build/bench/deliver_pixels, every pixel and
# the point-sampled rows and columns alone), reports each decode's peak memory, and times the
# PNG's sampled decode against libvips' vipsthumbnail and the turned JPEG's against the same JPEG
# upright, each pair run in turn.
# usage: bench/compare_pixel_orders.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu
. "$(dirname "$0")/timing.sh"

build=${1:-build}
writer=$build/bench/write_orders
deliver=$build/bench/deliver_pixels
usage=$build/bench/peak_rss
runs=7

for tool in "$writer" "$deliver" "$usage"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done
command -v vipsthumbnail >/dev/null ||
    { echo "vipsthumbnail is not installed (scripts/install-deps.sh test)" >&2; exit 2; }

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-orders.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$writer" "$work"

peak() {
    "$usage" "$deliver" "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): *//p'
}

printf '%-24s %12s %16s %18s\n' "6000x4000 input" "file bytes" "peak KiB, all" "peak KiB, sampled"
for name in photo-adam7.png photo-interlaced.gif photo-turned.jpg; do
    file=$work/$name
    printf '%-24s %12s %16s %18s\n' "$name" "$(wc -c <"$file")" "$(peak "$file")" \
        "$(peak "$file" sampled)"
done
echo "(target: every peak under 16384 KiB)"

png=$work/photo-adam7.png
cat "$png" >/dev/null
set -- $(pair "'$deliver' '$png' sampled" "vipsthumbnail -s 320x200 '$png' -o '$work/out.png'")
printf 'best of %s, wall seconds: sampled Adam7 decode %.4f, vipsthumbnail %.4f\n' "$runs" "$1" "$2"
printf 'Adam7 PNG: decode / vipsthumbnail: %s   (target: below 1)\n' "$(ratio "$1" "$2")"

turned=$work/photo-turned.jpg
upright=$work/photo-upright.jpg
set -- $(pair "'$deliver' '$turned' sampled" "'$deliver' '$upright' sampled")
printf 'best of %s, wall seconds: sampled turned JPEG %.4f, upright %.4f\n' "$runs" "$1" "$2"
printf 'JPEG: turned / upright: %s   (target: at most 1.1)\n' "$(ratio "$1" "$2")"
