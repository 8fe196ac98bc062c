#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the desktop entry, the disk image's file type
# and the icons with the desktop's own tools.
# Usage: desktop_integration_test.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/quorvel.desktop

desktop-file-validate "$entry"
grep -qx 'Exec=quorvel -dde %f' "$entry"
for size in 16 32; do
    icon=$share/icons/hicolor/${size}x${size}/apps/quorvel.png
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        { echo "no PNG icon at $icon" >&2; exit 1; }
done

export XDG_DATA_DIRS=$share:/usr/share XDG_DATA_HOME=$prefix/data XDG_CONFIG_HOME=$prefix/config
export XDG_CURRENT_DESKTOP=GNOME
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
# Bytes of no known kind, as a disk image's first ones are: only the name tells the type.
head -c 4096 /dev/zero >"$prefix/picture.d88"
type=$(xdg-mime query filetype "$prefix/picture.d88")
[ "$type" = application/x-d88 ] || { echo "picture.d88 is of type '$type'" >&2; exit 1; }
handler=$(xdg-mime query default application/x-d88)
[ "$handler" = quorvel.desktop ] || { echo "application/x-d88 opens with '$handler'" >&2; exit 1; }
echo "desktop entry, file type and icons accepted"
