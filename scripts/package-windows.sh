#!/usr/bin/env bash
# Usage: package-windows.sh BUILD QT_PREFIX
#
# Packs the Windows build in BUILD (made by build-windows.sh) as the portable zip
# BUILD/quorvel-<version>-windows-x64.zip and the installer
# BUILD/quorvel-<version>-windows-x64-setup.exe: both programs, the DLLs they load (found by
# following their imports), the Windows platform plugin, Qt's Japanese translation and the
# manual page as text.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
qt_prefix=$2
triple=x86_64-w64-mingw32

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=quorvel-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"

# Where the DLLs that the programs import come from; the system's own are not there.
dll_dirs=(
    "$qt_prefix/bin"
    "$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")"
    "/usr/$triple/lib"
)

for exe in src/app/quorvel.exe src/cli/quorvel-cli.exe; do
    "$triple-strip" -o "$stage/$(basename "$exe")" "$build/$exe"
done
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
# Qt looks for its plugins and translations beside the programs.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
# The manual page, as text with the line ends Notepad expects.
MANWIDTH=80 groff -man -Tutf8 -P -cbou "$repo/docs/quorvel-cli.1" 2>/dev/null |
    sed 's/$/\r/' >"$stage/quorvel-cli.txt"

# The DLLs imported by everything in the folder, and by those DLLs in turn.
imports() { "$triple-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$stage"/*.exe "$stage"/platforms/*.dll "$stage"/styles/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -e "$stage/$dll" ] && continue
        for dir in "${dll_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$stage/$dll"
                "$triple-strip" "$stage/$dll" 2>/dev/null || true
                queue+=("$stage/$dll")
                break
            fi
        done
    done < <(imports "$file")
done

rm -f "$build/$name.zip"
(cd "$build/package" && zip -qr9 "$build/$name.zip" "$name")

# The uninstaller removes exactly the files the installer put there.
{
    (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} >"$build/package/uninstall-files.nsh"
makensis -V2 -DVERSION="$version" -DSOURCE="$stage" -DOUTFILE="$build/$name-setup.exe" \
    "$repo/installer/quorvel.nsi"

echo "portable zip: $build/$name.zip"
echo "installer:    $build/$name-setup.exe"
