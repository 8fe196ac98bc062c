#!/usr/bin/env bash
# Runs the same quorvel-cli commands with the native tool and with the emscripten build under node
# on pictures of every format the programs read, with every conversion option, and fails unless
# every output file, every printed line and every exit status are the same.
#
# Usage: compare_with_native.sh NATIVE_CLI WASM_CLI_JS WORK
#   WORK is emptied and filled with the pictures, the outputs of each tool and their logs.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: compare_with_native.sh NATIVE_CLI WASM_CLI_JS WORK" >&2
    exit 2
fi
native=$(realpath "$1")
wasm=$(realpath "$2")
work=$3
jobs=${JOBS:-6}
rm -rf "$work"
mkdir -p "$work/pictures"
work=$(realpath "$work")

# The pictures, from one plasma scene: every BMP form, PNG, JPEG, GIF and WebP, with and without
# transparency, animated GIF and WebP, a large photo, a RAM file and broken files.
(
    cd "$work/pictures"
    convert -size 400x300 -seed 11 plasma:fractal -blur 0x1 png-rgb.png
    convert png-rgb.png -alpha set -channel A -fx 'i/w' +channel PNG32:png-alpha.png
    convert png-rgb.png BMP3:bmp-24.bmp
    convert png-rgb.png -colors 200 -type palette BMP3:bmp-8.bmp
    convert png-rgb.png -colors 200 -type palette -compress RLE BMP3:bmp-rle8.bmp
    convert png-rgb.png -colors 12 -type palette -compress RLE BMP3:bmp-rle4.bmp
    convert png-rgb.png -monochrome BMP3:bmp-1.bmp
    convert png-alpha.png BMP:bmp-32-alpha.bmp
    convert png-rgb.png -define bmp:subtype=RGB565 BMP:bmp-16.bmp
    convert png-rgb.png -colors 100 PNG8:png-palette.png
    convert png-rgb.png PNG48:png-16bit.png
    convert png-rgb.png -interlace PNG png-interlaced.png
    convert png-rgb.png -colorspace Gray png-gray.png
    convert png-rgb.png -quality 90 jpeg-420.jpg
    convert png-rgb.png -quality 90 -sampling-factor 4:4:4 jpeg-444.jpg
    convert png-rgb.png -quality 85 -interlace JPEG jpeg-progressive.jpg
    convert png-rgb.png -colorspace Gray jpeg-gray.jpg
    convert png-rgb.png -colorspace CMYK jpeg-cmyk.jpg
    convert png-rgb.png -resize '6000x4000!' -quality 90 jpeg-large.jpg
    convert png-rgb.png gif.gif
    convert png-alpha.png gif-transparent.gif
    convert -delay 10 png-rgb.png \( png-rgb.png -rotate 180 \) -loop 0 gif-animated.gif
    vips copy png-rgb.png 'webp-lossy.webp[Q=80]'
    vips copy png-rgb.png 'webp-lossless.webp[lossless]'
    vips copy png-alpha.png 'webp-alpha.webp[Q=80]'
    convert -delay 10 png-rgb.png \( png-rgb.png -rotate 180 \) -loop 0 webp-animated.webp
    head -c 5000 jpeg-420.jpg >broken-truncated.jpg
    head -c 2000 png-rgb.png >broken-truncated.png
    echo "not a picture" >broken-text.bmp
    : >broken-empty.bmp
    head -c 1000 /dev/zero >broken-short.ram
)

# One command a line; each runs in the tool's own copy of the pictures, so that the names printed
# are the same.
commands=$work/commands.txt
{
    for picture in "$work"/pictures/*; do
        name=$(basename "$picture")
        echo "convert $name -o out/$name.d88 --report"
    done
    for resample in point area; do
        for dither in sierra-lite floyd-steinberg atkinson ordered none; do
            for linear in "" --linear; do
                for frame in fit fill stretch; do
                    echo "convert jpeg-420.jpg -o out/photo-$resample-$dither$linear-$frame.d88" \
                        "--resample $resample --dither $dither $linear --frame $frame --report"
                done
            done
        done
        for frame in fit fill stretch; do
            echo "convert png-alpha.png -o out/alpha-$resample-$frame.d88 --resample $resample" \
                "--frame $frame --no-diffusion --report"
            echo "convert jpeg-large.jpg -o out/large-$resample-$frame.bmp --resample $resample" \
                "--frame $frame"
        done
    done
    echo "convert bmp-24.bmp -o out/bmp-24.ram"
    echo "convert bmp-24.bmp -o out/bmp-24.bmp --dither atkinson --linear"
    echo "convert webp-alpha.webp -o out/webp.ram --resample area --dither ordered"
    echo "convert jpeg-420.jpg -o out/adjusted.d88 --brightness -15 --contrast 25 --saturation 160 --gamma 0.8 --report"
    echo "convert png-rgb.png -o out/adjusted.ram --resample area --frame fill --gamma 3.75 --saturation 0"
    echo "convert --jobs 1 --out-dir out/batch jpeg-444.jpg gif.gif webp-lossy.webp broken-text.bmp"
} >"$commands"

# Runs every line of the command file with the tool in its folder; the logs are named after the
# line and the prefix.
run_all() {
    local tool=$1 folder=$2 lines=$3 prefix=$4
    if [ ! -d "$folder" ]; then
        mkdir -p "$folder/out" "$folder/log"
        cp -a "$work/pictures/." "$folder/"
    fi
    export tool folder prefix
    # shellcheck disable=SC2016
    nl -ba -nrz "$lines" | xargs -P "$jobs" -L 1 bash -c '
        log=log/$prefix$1
        shift
        cd "$folder"
        status=0
        $tool "$@" >"$log.out" 2>"$log.err" || status=$?
        echo "$status" >"$log.status"
    ' run
}

start=$SECONDS
run_all "$native" "$work/native" "$commands" 1-
run_all "node --no-experimental-fetch $wasm" "$work/wasm" "$commands" 1-

# The disks just written go through the other commands, in both trees alike.
second=$work/second.txt
{
    for disk in "$work"/native/out/*.d88; do
        name=$(basename "$disk" .d88)
        echo "info out/$name.d88"
        echo "export out/$name.d88 -o out/$name-export.ram"
        echo "export out/$name.d88 -o out/$name-export.bmp"
    done
    for scale in 1 2 4; do echo "boot out/jpeg-420.jpg.d88 --scale $scale -o out/boot-$scale.png"; done
    for selector in 4 8 12; do
        echo "boot out/png-rgb.png.d88 --selector $selector -o out/boot-selector-$selector.png"
    done
    echo "boot out/webp-lossless.webp.d88"
    echo "boot broken-text.bmp -o out/boot-broken.png"
    for frame in fit fill stretch; do
        echo "compare jpeg-420.jpg out/photo-area-floyd-steinberg-$frame.d88 --frame $frame"
    done
    echo "compare png-alpha.png out/bmp-24.bmp"
    echo "compare jpeg-large.jpg out/large-area-fill.bmp --frame fill"
    echo "compare bmp-24.bmp out/bmp-24.ram"
    echo "compare broken-truncated.jpg out/bmp-24.ram"
} >"$second"
run_all "$native" "$work/native" "$second" 2-
run_all "node --no-experimental-fetch $wasm" "$work/wasm" "$second" 2-

count=$(cat "$commands" "$second" | wc -l)
outputs=$(find "$work/native/out" -type f | wc -l)
if ! diff -r "$work/native" "$work/wasm" >"$work/differences.txt"; then
    head -n 40 "$work/differences.txt" >&2
    echo "web comparison: the emscripten build differs from the native tool (see $work)" >&2
    exit 1
fi
failures=$(grep -L '^0$' "$work"/native/log/*.status | wc -l)
echo "web comparison: $count commands, $outputs output files, $failures of them failing as" \
    "expected: the emscripten build under node gives the native tool's bytes and words" \
    "($((SECONDS - start)) s)"
