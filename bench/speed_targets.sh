#!/bin/sh
# Prints the table of quorvel-cli's speed and memory targets with today's figure for each row,
# all measured in this one run: a ratio is the median of the ratios of runs taken in turn with
# its yardstick (paired_runs), a memory figure the peak resident set of one run (peak_rss). A row
# whose picture the tool does not convert today says "refused". The pictures are made once, into
# a cache folder, and reused while their recipe stays the same.
# usage: bench/speed_targets.sh [--quick] [BUILD_DIR]
#   BUILD_DIR defaults to ./build, built with the benchmarks. The cache is $QUORVEL_BENCH_CACHE,
#   else ${XDG_CACHE_HOME:-~/.cache}/quorvel-bench (about 600 MB). --quick takes 3 runs of each
#   pair instead of 7.
set -u
. "$(dirname "$0")/timing.sh"

runs=7
if [ "${1:-}" = "--quick" ]; then
    runs=3
    shift
fi
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
cli=$build/src/cli/quorvel-cli
writer=$build/bench/write_photo
orders=$build/bench/write_orders
usage=$build/bench/peak_rss
pairs=$build/bench/paired_runs
floor=$build/bench/baseline_sample_read
for tool in "$cli" "$writer" "$orders" "$usage" "$pairs" "$floor"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with the benchmarks" >&2; exit 2; }
done
jobs=$(nproc)
recipe="speed_targets 3"
cache=${QUORVEL_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-bench}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-targets.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

has() { command -v "$1" >/dev/null 2>&1; }
missing() { echo "no $1 (scripts/install-deps.sh test)"; }

# The pictures, made once; the WebP only where cwebp is, and its rows say when it is not.
if [ "$(cat "$cache/recipe" 2>/dev/null)" != "$recipe" ]; then
    # A folder of something else is not this script's to empty.
    if [ -d "$cache" ] && [ ! -f "$cache/recipe" ] && [ -n "$(ls -A "$cache")" ]; then
        echo "$cache holds files that are no pictures of this script: give another cache" >&2
        exit 2
    fi
    echo "making the pictures in $cache (once)" >&2
    rm -rf "$cache"
    mkdir -p "$cache/big" "$cache/small" "$cache/batch-bmp" "$cache/batch-jpg" || exit 2
    "$writer" "$cache" 6000 4000 && "$orders" "$cache" 6000 4000 &&
        "$writer" "$cache/big" 12000 8000 1 && "$writer" "$cache/small" 1000 667 1 &&
        "$writer" "$cache/batch-jpg" 3000 2000 64 || exit 2
    write_busy_bmp "$cache/big.bmp" 6000 4000 && write_busy_bmps "$cache/batch-bmp" 64 1600 1200 ||
        exit 2
    # What the CPU-bound yardstick of the batch row compresses.
    head -c 6000000 /dev/urandom >"$cache/random.bin" || exit 2
    echo "$recipe" >"$cache/recipe"
fi
if [ ! -f "$cache/photo.webp" ] && has cwebp; then
    cwebp -quiet -q 80 "$cache/photo.png" -o "$cache/photo.webp"
fi
cat "$cache"/*.* "$cache"/*/* >/dev/null

# Whether the tool converts the picture, with the given options.
converts() { "$cli" convert "$@" -o "$work/check.d88" >/dev/null 2>&1; }

# The median ratio of command A's time to command B's over N pairs: ratio_of N A... --vs B...
ratio_of() {
    n=$1
    shift
    "$pairs" -n "$n" "$@" 2>/dev/null | awk '$1 == "failed" { print "failed"; next } { print $3 }'
}

# The peak memory in MiB of converting the picture, or "refused".
peak_mib() {
    text=$("$usage" "$cli" convert "$1" -o "$work/peak.d88" 2>&1 >/dev/null)
    status=$?
    kb=$(echo "$text" | sed -n 's/.*Maximum resident set size (kbytes): *//p')
    if [ $status -eq 0 ] && [ -n "$kb" ]; then
        awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'
    else
        echo refused
    fi
}

# A ratio as "1.23x YARDSTICK".
ratio_text() { case $1 in failed) echo failed ;; *) printf '%.2fx %s' "$1" "$2" ;; esac; }

row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

echo "runs: $runs of each pair, taken in turn; $jobs processors, load $(cut -d' ' -f1 /proc/loadavg);" \
    "$(date -u '+%Y-%m-%d %H:%M UTC')"
row "work" "target" "today"
row "---" "---" "---"

# The WebP's decoder scales to the smallest size at least twice the fitted 300 by 200.
if [ ! -f "$cache/photo.webp" ]; then
    today=$(missing cwebp)
elif ! converts "$cache/photo.webp"; then
    today=refused
elif ! has dwebp; then
    today="converts; $(missing dwebp); $(peak_mib "$cache/photo.webp") MiB"
else
    r=$(ratio_of "$runs" "$cli" convert "$cache/photo.webp" -o "$work/a.d88" \
        --vs dwebp -quiet -scale 600 400 -ppm "$cache/photo.webp" -o "$work/b.ppm")
    today="converts; $(ratio_text "$r" "dwebp -scale 600 400"); $(peak_mib "$cache/photo.webp") MiB"
fi
row "6000x4000 lossy WebP" "converts; at most 1.0x \`dwebp -scale\` to the same size; under 8 MiB" \
    "$today"

today=""
for f in photo-adam7.png photo-interlaced.gif photo-turned.jpg; do
    case $f in
        *.png) name="interlaced PNG" ;;
        *.gif) name="interlaced GIF" ;;
        *) name="turned JPEG" ;;
    esac
    figure=$(peak_mib "$cache/$f")
    [ "$figure" = refused ] || figure="$figure MiB"
    if [ $f = photo-adam7.png ] && [ "$figure" != refused ]; then
        if has vipsthumbnail; then
            r=$(ratio_of "$runs" "$cli" convert "$cache/$f" -o "$work/a.d88" \
                --vs vipsthumbnail -s 320x200 "$cache/$f" -o "$work/b.png")
            figure="$figure, $(ratio_text "$r" vipsthumbnail)"
        else
            figure="$figure, $(missing vipsthumbnail)"
        fi
    fi
    today="$today${today:+; }$name: $figure"
done
row "6000x4000 interlaced PNG, interlaced GIF, EXIF-turned JPEG" \
    "convert; under 16 MiB; PNG faster than vipsthumbnail" "$today"

big=$(peak_mib "$cache/big/photo-00.jpg")
small=$(peak_mib "$cache/small/photo-00.jpg")
if [ "$big" = refused ] || [ "$small" = refused ]; then
    today="refused (12000x8000: $big, 1000x667: $small)"
else
    today=$(awk -v b="$big" -v s="$small" 'BEGIN { printf "%.1f MiB against %.1f MiB (%+.1f)", b, s, b - s }')
fi
row "12000x8000 JPEG" "memory flat (within 1 MiB of the 1000x667 one)" "$today"

today=""
for f in big.bmp photo.jpg photo.png photo.gif photo.webp; do
    case $f in
        *.jpg) name=JPEG ;;
        *.webp) name=WebP ;;
        *) name=$(echo "${f#*.}" | tr '[:lower:]' '[:upper:]') ;;
    esac
    if [ ! -f "$cache/$f" ]; then
        figure=$(missing cwebp)
    elif ! converts --report "$cache/$f"; then
        figure=refused
    else
        r=$(ratio_of "$runs" "$cli" convert --report "$cache/$f" -o "$work/a.d88" \
            --vs "$cli" convert "$cache/$f" -o "$work/b.d88")
        figure=$(ratio_text "$r" "")
    fi
    today="$today${today:+, }$name ${figure% }"
done
row "\`convert --report\`" "at most 1.3x the conversion alone, every format" "$today"

if converts "$cache/big.bmp"; then
    r=$(ratio_of "$runs" "$cli" convert "$cache/big.bmp" -o "$work/a.d88" --vs "$floor" "$cache/big.bmp")
    today=$(ratio_text "$r" "the floor")
else
    today=refused
fi
row "6000x4000 BMP, default" "at most 1.6x the sampled-read floor" "$today"

if converts --resample area "$cache/big.bmp"; then
    r=$(ratio_of "$runs" "$cli" convert --resample area "$cache/big.bmp" -o "$work/a.d88" \
        --vs cat "$cache/big.bmp")
    today=$(ratio_text "$r" "\`cat\`")
else
    today=refused
fi
row "6000x4000 BMP, \`--resample area\`" "at most 1.2x \`cat FILE >/dev/null\`" "$today"

r=$(ratio_of $((runs * 4 + 1)) "$cli" --version --vs /bin/true)
row "\`quorvel-cli --version\`" "at most 1.6x \`/bin/true\`" "$(ratio_text "$r" "\`/bin/true\`")"

# Jobs 1 against jobs N, each into a fresh folder, as speed-up per processor; beside it, what
# the machine gives now: the time of one gzip -9 of 6 MB against that of N of them at once.
per_core() {
    awk -v r="$1" -v n="$2" 'BEGIN { if (r == "failed") print "failed"; else printf "%.2f", r / n }'
}
batch() {
    set -- "$cache/$1"/*
    r=$("$pairs" -n "$runs" --before "rm -rf '$work/out'" \
        "$cli" convert --jobs 1 --out-dir "$work/out" "$@" \
        --vs "$cli" convert --jobs "$jobs" --out-dir "$work/out" "$@" 2>/dev/null |
        awk '$1 == "failed" { print "failed"; next } { print $3 }')
    per_core "$r" "$jobs"
}
jpg=$(batch batch-jpg)
bmp=$(batch batch-bmp)
gzip_one="gzip -9 -c '$cache/random.bin' >/dev/null"
r=$(ratio_of "$runs" sh -c "$gzip_one" \
    --vs sh -c "i=0; while [ \$i -lt $jobs ]; do $gzip_one & i=\$((i + 1)); done; wait")
row "batch of 64 JPEGs and of 64 BMPs, \`--jobs $jobs\` on $jobs cores" "at least 0.7 per core" \
    "JPEG $jpg, BMP $bmp per core ($jobs gzip -9 at once: $(per_core "$r" 1) of one's speed each)"
