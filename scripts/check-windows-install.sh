#!/usr/bin/env bash
# Usage: check-windows-install.sh BUILD
#
# Checks the installer that scripts/build-windows.sh left in BUILD, under wine in a fresh prefix on
# a virtual X display of its own: the silent install (/S), the .d88 association in the registry,
# the installed quorvel-cli.exe (its help, and a disk written under a Japanese name), the installed
# quorvel.exe opening that disk from its command line (the window's title names it), copying it
# to the Windows clipboard (the CF_DIB block is the BMP export's body), pasting another picture
# and saving the disk in place (it then holds the picture the command line makes of it), a second
# start with another disk handing it to that window, and the silent uninstall taking the files,
# the Start-menu entry and the association away. The keys and the clipboard go through the build's
# desktop_probe.exe, a program of the same wine session.
set -euo pipefail
build=$(cd "$1" && pwd)
wine=/usr/lib/wine/wine64
setup=$(echo "$build"/quorvel-*-windows-x64-setup.exe)
[ -f "$setup" ] || { echo "no installer in $build" >&2; exit 1; }
probe=$build/tests/view/desktop_probe.exe
[ -f "$probe" ] || { echo "no $probe: build the tests of $build" >&2; exit 1; }

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8
xvfb=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "check-windows-install: $*" >&2
    exit 1
}

# Xvfb picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$scratch/display")

# Wine's output goes to files: its own lasting processes would hold a pipe open.
win() { "$wine" "$@" </dev/null >"$scratch/out" 2>&1; }
"$wine" wineboot --init </dev/null >/dev/null 2>&1
wineserver -w

echo "install: $(basename "$setup") /S"
win "$setup" /S || fail "the installer failed: $(cat "$scratch/out")"
wineserver -w
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
win reg query "$uninstall_key" /v InstallLocation || fail "no $uninstall_key"
location=$(sed -n 's/.*InstallLocation *REG_SZ *//p' "$scratch/out" | tr -d '\r')
win winepath -u "$location"
folder=$(tr -d '\r' <"$scratch/out")
[ -f "$folder/quorvel.exe" ] && [ -f "$folder/quorvel-cli.exe" ] ||
    fail "nothing installed in $folder ($location)"
[ -n "$(find "$WINEPREFIX/drive_c" -name 'Quorvel.lnk')" ] || fail "no Start-menu entry"
echo "installed in $location, with a Start-menu entry"

win reg query 'HKCU\Software\Classes\.d88' /ve
grep -q 'Quorvel.d88' "$scratch/out" || fail ".d88 is not associated: $(cat "$scratch/out")"
win reg query 'HKCU\Software\Classes\Quorvel.d88\shell\open\command' /ve
grep -qF "$location\\quorvel.exe\" -dde \"%1\"" "$scratch/out" ||
    fail "the open command is not the installed program's: $(cat "$scratch/out")"
echo "association: .d88 opens $location\\quorvel.exe -dde \"%1\""

win "$folder/quorvel-cli.exe" --help || fail "quorvel-cli.exe --help failed: $(cat "$scratch/out")"
grep -q '^usage: quorvel-cli' "$scratch/out" || fail "no usage in: $(cat "$scratch/out")"
echo "quorvel-cli.exe --help runs"

mkdir "$scratch/work"
head -c 131072 /dev/urandom >"$scratch/work/picture.ram"
disk=写真.d88
(cd "$scratch/work" && win "$folder/quorvel-cli.exe" convert picture.ram -o "$disk") ||
    fail "convert to $disk failed: $(cat "$scratch/out")"
[ "$(stat -c %s "$scratch/work/$disk")" -gt 131072 ] || fail "no $disk written"
echo "quorvel-cli.exe wrote $disk"

# Waits up to a minute for a window titled $1 on the display.
wait_for_window() {
    for _ in $(seq 120); do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\"" && return 0
        sleep 0.5
    done
    fail "no window titled \"$1\"; windows: $(xwininfo -root -tree | grep '"' | head -20)"
}
work_path="Z:${scratch//\//\\}\\work"

# The desktop program opens the disk given on its command line: its title says so.
title="$disk - Quorvel"
"$wine" "$folder/quorvel.exe" "$work_path\\$disk" </dev/null >"$scratch/gui" 2>&1 &
gui=$!
wait_for_window "$title"
echo "quorvel.exe shows \"$title\""

# Copy: the clipboard's CF_DIB block is the BMP export's body, the file less its 14-byte header.
cli=$folder/quorvel-cli.exe
work() { (cd "$scratch/work" && win "$@"); }
work "$cli" export "$disk" -o export.bmp || fail "export failed: $(cat "$scratch/out")"
work "$probe" empty || fail "$(cat "$scratch/out")"
work "$probe" keys "$title" ctrl+c || fail "Ctrl+C not typed: $(cat "$scratch/out")"
work "$probe" read-dib copied.dib || fail "nothing copied: $(cat "$scratch/out")"
tail -c +15 "$scratch/work/export.bmp" >"$scratch/work/body.dib"
cmp "$scratch/work/body.dib" "$scratch/work/copied.dib" ||
    fail "the clipboard's CF_DIB ($(stat -c %s "$scratch/work/copied.dib") bytes) is not the BMP export's body ($(stat -c %s "$scratch/work/body.dib") bytes)"
echo "Ctrl+C: the clipboard's CF_DIB is the BMP export's body, $(stat -c %s "$scratch/work/copied.dib") bytes"

# Paste another picture, then save the disk where it was opened from: it holds what the command
# line makes of the same picture.
head -c 131072 /dev/urandom >"$scratch/work/other.ram"
work "$cli" convert other.ram -o other.bmp || fail "convert failed: $(cat "$scratch/out")"
work "$cli" convert other.bmp -o expected.bmp || fail "convert failed: $(cat "$scratch/out")"
tail -c +15 "$scratch/work/other.bmp" >"$scratch/work/other.dib"
cp "$scratch/work/$disk" "$scratch/work/opened.d88"
work "$probe" put-dib other.dib || fail "$(cat "$scratch/out")"
work "$probe" keys "$title" ctrl+v ctrl+s || fail "Ctrl+V, Ctrl+S not typed: $(cat "$scratch/out")"
# The safe save replaces the file in one step; once it differs, it is whole.
for _ in $(seq 120); do
    cmp -s "$scratch/work/$disk" "$scratch/work/opened.d88" || break
    sleep 0.5
done
! cmp -s "$scratch/work/$disk" "$scratch/work/opened.d88" || fail "$disk was not saved"
work "$cli" export "$disk" -o saved.bmp || fail "the saved disk is not read: $(cat "$scratch/out")"
cmp "$scratch/work/saved.bmp" "$scratch/work/expected.bmp" ||
    fail "the saved disk's picture is not the pasted one as the command line converts it"
echo "Ctrl+V, Ctrl+S: $disk saved with the pasted picture"

# A second start with a disk, as the association makes it, hands the disk to the running window
# and ends; no second window comes up.
cp "$scratch/work/$disk" "$scratch/work/second.d88"
timeout 60 "$wine" "$folder/quorvel.exe" -dde "$work_path\\second.d88" </dev/null >"$scratch/second" 2>&1 ||
    fail "the second quorvel.exe ended with status $?: $(cat "$scratch/second")"
wait_for_window "second.d88 - Quorvel"
windows=$(xwininfo -root -tree | grep -c ' - Quorvel"' || true)
[ "$windows" = 1 ] || fail "$windows windows of quorvel.exe: $(xwininfo -root -tree | grep ' - Quorvel"')"
echo "a second quorvel.exe start handed second.d88 to the running window"
wineserver -k
wait "$gui" || true

echo "uninstall: uninstall.exe /S"
win "$folder/uninstall.exe" /S || fail "the uninstaller failed: $(cat "$scratch/out")"
# It runs on from a copy of itself in the temporary folder, so that it can remove its own file.
wineserver -w
if [ -d "$folder" ]; then
    left=$(find "$folder" -type f | head -5)
    [ -z "$left" ] || fail "the uninstaller left: $left"
fi
if win reg query 'HKCU\Software\Classes\Quorvel.d88'; then fail "the association is still there"; fi
if win reg query "$uninstall_key"; then fail "the uninstall entry is still there"; fi
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Quorvel.lnk')" ] || fail "the Start-menu entry is still there"
echo "uninstalled: no files, no association, no Start-menu entry"
