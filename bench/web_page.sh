#!/bin/sh
# The browser page's targets: the module's size gzipped (at most 400 KB), the first conversion of
# a 6000 by 4000 JPEG in the page against the native tool's (at most 1.5 times; the tool's process
# start, timed on a tiny JPEG, taken off), the first paint (under 1 s) and the preview after an
# option change on that 24-megapixel picture (under 100 ms).
# usage: bench/web_page.sh [NATIVE_CLI [WORK_DIR]]   after scripts/build-web.sh
set -eu
site=build-web/site
cli=${1:-build-web/native/src/cli/quorvel-cli}
[ -n "${1:-}" ] || [ -x "$cli" ] || cli=build/src/cli/quorvel-cli
[ -f "$site/quorvel-web.wasm" ] || { echo "build the page first: bash scripts/build-web.sh" >&2; exit 2; }
[ -x "$cli" ] || { echo "missing $cli: give the native quorvel-cli" >&2; exit 2; }
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-web-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

wasm=$(gzip -9c "$site/quorvel-web.wasm" | wc -c)
js=$(gzip -9c "$site/quorvel-web.js" | wc -c)
echo "module: $(wc -c <"$site/quorvel-web.wasm") bytes of wasm, $wasm gzipped; its script $js gzipped;" \
    "together $(((wasm + js) / 1024)) KiB gzipped (target: at most 400 KB)"

convert -size 600x400 -seed 4 plasma:fractal -resize '6000x4000!' -attenuate 0.3 +noise Gaussian \
    -quality 90 "$work/photo.jpg"
convert -size 16x16 xc:gray "$work/tiny.jpg"
# The median of nine runs, in milliseconds.
median() {
    for i in 1 2 3 4 5 6 7 8 9; do
        start=$(date +%s%N)
        "$cli" convert "$1" -o "$work/out.d88" >/dev/null
        echo $((($(date +%s%N) - start) / 1000))
    done | sort -n | sed -n 5p
}
big=$(median "$work/photo.jpg")
tiny=$(median "$work/tiny.jpg")
echo "native conversion of the 6000x4000 JPEG: $(((big - tiny) / 1000)).$(((big - tiny) % 1000 / 100)) ms" \
    "(the process start, $((tiny / 1000)) ms, taken off)"
node bench/web_page.mjs "$site" "$work/photo.jpg"
