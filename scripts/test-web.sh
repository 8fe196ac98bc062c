#!/usr/bin/env bash
# Builds the browser page and tests it: quorvel-cli built by emscripten against the native tool
# on every picture format and option, the page's module against the native tool under node, and
# the page itself in Debian's headless Chromium (screenshots in build-web/test/screenshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-6}
start=$SECONDS

bash scripts/build-web.sh

bash scripts/apt-install.sh chromium imagemagick libvips-tools

# The native tool to compare with: QUORVEL_NATIVE_CLI when given (test-all passes its normal
# build's), else one built here.
native=${QUORVEL_NATIVE_CLI:-}
if [ -z "$native" ]; then
    echo "web test: building the native quorvel-cli to compare with"
    cmake -S . -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_GUI=OFF \
        -DBUILD_TESTING=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=OFF >build-web/native.log
    cmake --build build-web/native -j "$jobs" >>build-web/native.log
    native=build-web/native/src/cli/quorvel-cli
fi
test=build-web/test
rm -rf "$test"
mkdir -p "$test"

JOBS=$jobs bash tests/web/compare_with_native.sh "$native" build-web/core/src/cli/quorvel-cli.js \
    "$test/compare"

node --no-experimental-fetch tests/web/module_test.mjs build-web/core/src/web/quorvel-web.js \
    "$native" "$test/compare/pictures"

page=$test/page
mkdir -p "$page"
convert -size 1600x1200 -seed 5 plasma:fractal -blur 0x1 -quality 90 "$page/photo.jpg"
convert -size 500x500 -seed 9 plasma:fractal "$page/second.png"
"$native" convert "$page/photo.jpg" -o "$page/photo.d88"
"$native" convert "$page/second.png" -o "$page/second.d88"
"$native" boot "$page/photo.d88" -o "$page/photo-board.png" >/dev/null
head -c 3000 "$page/photo.jpg" >"$page/broken.jpg"
if "$native" convert "$page/broken.jpg" -o "$page/broken.d88" 2>"$page/broken.txt"; then
    echo "web test: the broken JPEG converted" >&2
    exit 1
fi
node tests/web/page_test.mjs build-web/site "$page" "$test/screenshots"
echo "web test: passed in $((SECONDS - start)) s"
