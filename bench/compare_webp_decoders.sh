#!/bin/sh
# Times quorvel-cli's conversion of a 6000 by 4000 photo-like lossy WebP against libwebp's own
# dwebp decoding it scaled to the same size (600 by 400, twice the picture fitted into 320 by 200),
# single-threaded and with -mt, and against libvips' vipsthumbnail, each pair run in turn; reports
# the peak memory of the CLI for the lossy picture and for the same picture lossless (decoded
# whole by libwebp, at full size).
# usage: bench/compare_webp_decoders.sh [BUILD_DIR [WORK_DIR]]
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
for tool in cwebp dwebp vipsthumbnail; do
    command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)" >&2; exit 2; }
done

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-webp.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$writer" "$work"
cwebp -quiet -q 90 "$work/photo.png" -o "$work/photo.webp"
cwebp -quiet -lossless -z 1 "$work/photo.png" -o "$work/lossless.webp"
rm -f "$work/photo.png" "$work/photo.jpg"
echo "input: 6000x4000 photo.webp (lossy, quality 90) $(wc -c <"$work/photo.webp") bytes," \
    "lossless.webp $(wc -c <"$work/lossless.webp") bytes"

cat "$work/photo.webp" >/dev/null
convert="'$cli' convert '$work/photo.webp' -o '$work/out.d88'"
set -- $(pair "$convert" "dwebp -quiet -scale 600 400 -ppm '$work/photo.webp' -o '$work/out.ppm'")
cli_time=$1; dwebp_time=$2
set -- $(pair "$convert" "dwebp -quiet -mt -scale 600 400 -ppm '$work/photo.webp' -o '$work/out.ppm'")
cli_time2=$1; dwebp_mt_time=$2
set -- $(pair "$convert" "vipsthumbnail -s 320x200 '$work/photo.webp' -o '$work/out.jpg'")
cli_time3=$1; vips_time=$2
lossy_rss=$(peak "$work/photo.webp")
lossless_rss=$(peak "$work/lossless.webp")

printf '%-52s %10s\n' "best of $runs, wall seconds" ""
printf '%-52s %10.4f\n' "quorvel-cli convert photo.webp" "$cli_time"
printf '%-52s %10.4f\n' "dwebp -scale 600 400 photo.webp" "$dwebp_time"
printf '%-52s %10.4f\n' "dwebp -mt -scale 600 400 photo.webp" "$dwebp_mt_time"
printf '%-52s %10.4f\n' "vipsthumbnail -s 320x200 photo.webp" "$vips_time"
printf 'CLI / dwebp -scale:            %s   (target: at most 1.0)\n' "$(ratio "$cli_time" "$dwebp_time")"
printf 'CLI / dwebp -mt -scale:        %s\n' "$(ratio "$cli_time2" "$dwebp_mt_time")"
printf 'vipsthumbnail / CLI:           %s   (target: above 1)\n' "$(ratio "$vips_time" "$cli_time3")"
printf 'CLI peak RSS: lossy %s KiB (target: under 8192), lossless %s KiB (held whole)\n' \
    "$lossy_rss" "$lossless_rss"
