#!/usr/bin/env bash
# Builds the Debian package of a build, unpacks it into a scratch root and checks it as a user and
# Debian's tools would: both programs start from it, the desktop entry, the AppStream file and the
# manual pages are found and valid, the icons have their sizes, and lintian finds no error (its
# warnings are printed).
# Usage: package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$scratch/out/quorvel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; cpack wrote: $(ls "$scratch/out")"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libz80ex1; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr

help=$("$usr/bin/quorvel-cli" --help) || fail "quorvel-cli --help failed"
grep -q '^usage: quorvel-cli convert' <<<"$help" || fail "quorvel-cli --help printed: $help"
head -c 131072 /dev/zero >"$scratch/black.ram"
"$usr/bin/quorvel-cli" convert "$scratch/black.ram" -o "$scratch/black.d88"
export HOME=$scratch/home TMPDIR=$scratch QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
# -p opens the disk and ends; a plain start keeps running until it is ended.
"$usr/bin/quorvel" -p "$scratch/black.d88" || fail "quorvel -p could not open a disk"
status=0
timeout 3 "$usr/bin/quorvel" 2>/dev/null || status=$?
[ "$status" -eq 124 ] || fail "quorvel ended by itself with status $status"

appstreamcli validate --no-net "$usr/share/metainfo/com.pellwyn.quorvel.metainfo.xml"
desktop-file-validate "$usr/share/applications/quorvel.desktop"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png
    [ -f "$icon" ] || fail "no icon $icon"
    # The width and height are the big-endian words at bytes 16 and 20 of a PNG file.
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$width $height" = "$size $size" ] || fail "$icon is $width by $height"
done
for page in quorvel quorvel-cli; do
    found=$(man -M "$usr/share/man" -w "$page") || fail "man does not find $page"
    [[ "$found" == "$usr/share/man/man1/$page.1.gz" ]] || fail "man found $page at $found"
done

lintian --fail-on error --tag-display-limit 0 --display-info "$deb" 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"
echo "package $(basename "$deb") built, unpacked and accepted"
