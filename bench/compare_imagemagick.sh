#!/bin/sh
# Times quorvel-cli's conversion of one large 24-bit BMP against a program that only reads the
# sampled pixels and against ImageMagick's resize, and reports the CLI's peak memory.
# usage: bench/compare_imagemagick.sh [BUILD_DIR]   (BUILD_DIR defaults to ./build)
set -eu

build=${1:-build}
cli=$build/cli/quorvel-cli
baseline=$build/bench/baseline_sample_read
peak=$build/bench/peak_rss
runs=5
width=6000
height=4000

for tool in "$cli" "$baseline"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with QUORVEL_BUILD_BENCH=ON" >&2; exit 2; }
done
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work/big.bmp" "$width" "$height" <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stride = (w * 3 + 3) // 4 * 4
base = bytes((i * 7) & 0xFF for i in range(stride * 2))
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0))
    for y in range(h):
        s = (y * 3) % stride
        f.write(base[s:s + stride])
PY
echo "input: ${width}x${height} 24-bit BMP, $(wc -c <"$work/big.bmp") bytes"

now() { date +%s.%N; }

# Best wall-clock time of $runs runs of the command, in seconds.
best_of() {
    best=""
    i=0
    while [ $i -lt $runs ]; do
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

cat "$work/big.bmp" >/dev/null
t_cli=$(best_of "$cli" convert "$work/big.bmp" -o "$work/big.d88")
t_base=$(best_of "$baseline" "$work/big.bmp")
t_im=$(best_of convert "$work/big.bmp" -resize 320x200 "$work/out.bmp")

if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
    rss_kb=$(/usr/bin/time -v "$cli" convert "$work/big.bmp" -o "$work/big.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p')
else
    rss_kb=$("$peak" "$cli" convert "$work/big.bmp" -o "$work/big.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p')
fi

printf 'quorvel-cli convert:        %.4f s\n' "$t_cli"
printf 'baseline (sampled reads):   %.4f s\n' "$t_base"
printf 'ImageMagick convert -resize: %.4f s\n' "$t_im"
printf 'CLI / baseline:             %.2f   (target: at most 2)\n' "$(awk -v a="$t_cli" -v b="$t_base" 'BEGIN { print a / b }')"
printf 'ImageMagick / CLI:          %.1f   (target: at least 50)\n' "$(awk -v a="$t_im" -v b="$t_cli" 'BEGIN { print a / b }')"
printf 'CLI peak RSS:               %s KiB (target: under 32768)\n' "$rss_kb"
