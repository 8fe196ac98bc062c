#!/usr/bin/env bash
# Starts the desktop program on a virtual display outside a desktop session (no XDG_RUNTIME_DIR)
# and checks that it prints nothing and takes open requests in a folder of the user's own with
# mode 0700.
# Usage: quiet_start_test.sh PROGRAM
set -euo pipefail

program=$1
if [ -z "${QUORVEL_ON_XVFB:-}" ]; then
    QUORVEL_ON_XVFB=1 exec xvfb-run --auto-servernum bash "$0" "$@"
fi
pid=""
scratch=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
folder=$scratch/quorvel-$(id -u)
socket=$folder/$(basename "$program")-system

env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM TMPDIR="$scratch" HOME="$scratch" \
    "$program" 2>"$scratch/stderr" &
pid=$!
for _ in $(seq 100); do
    [ -S "$socket" ] && break
    sleep 0.1
done
[ -S "$socket" ] || { echo "no socket at $socket" >&2; exit 1; }
[ "$(stat -c '%a %u' "$folder")" = "700 $(id -u)" ] ||
    { echo "$folder is $(stat -c '%a owned by %u' "$folder")" >&2; exit 1; }
sleep 1
kill "$pid"
wait "$pid" 2>/dev/null || true
if [ -s "$scratch/stderr" ]; then
    echo "the program printed:" >&2
    cat "$scratch/stderr" >&2
    exit 1
fi
echo "started quietly, socket in $folder"
