#!/usr/bin/env bash
# The Windows stage of scripts/test-all.sh: cross-builds with scripts/build-windows.sh, runs every
# test program under wine through ctest, compares the command-line tool's outputs with the Linux
# build's byte for byte, and, with Qt, checks the installer and the desktop program under wine.
#
# Qt for Windows takes about 12 minutes to build on 6 processors and well over half an hour on 2,
# more than a CI run can spare beside the Linux stages. So the part that needs Qt (the desktop
# program and its tests, the zip, the installer) runs only when Qt is in the cache already or
# QUORVEL_WINDOWS_FULL=1 asks for it; QUORVEL_WINDOWS_FULL=0 leaves it out even when cached.
#
#   QUORVEL_JOBS          parallel jobs (default: the number of processors, at most 6)
#   QUORVEL_LINUX_BUILD   the Linux build to compare with (default build/, as test-all.sh makes it)
#   QUORVEL_WINDOWS_BUILD the Windows build folder (default build-windows/)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${QUORVEL_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
export QUORVEL_JOBS=$jobs
build=${QUORVEL_WINDOWS_BUILD:-$repo/build-windows}
export QUORVEL_WINDOWS_BUILD=$build
linux_build=${QUORVEL_LINUX_BUILD:-$repo/build}
wine=/usr/lib/wine/wine64

step() { echo "--- windows: $*"; }

case "${QUORVEL_WINDOWS_FULL:-}" in
1) full=1 why="QUORVEL_WINDOWS_FULL=1" ;;
0) full=0 why="QUORVEL_WINDOWS_FULL=0" ;;
*)
    # The query installs the cross tools and fetches the sources, which the build needs anyway.
    if bash scripts/build-windows.sh --qt-cached; then
        full=1 why="Qt is cached"
    else
        full=0 why="Qt is not cached; QUORVEL_WINDOWS_FULL=1 builds it"
    fi
    ;;
esac

# Beyond build-windows.sh's own: the comparison's pictures (ImageMagick, a colour profile) and
# the desktop program's virtual display.
missing=()
for p in imagemagick libgs-common xvfb xauth x11-utils python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

if [ $full = 1 ]; then
    step "full: the libraries, Qt, both programs, their tests, the zip and the installer ($why)"
    bash scripts/build-windows.sh
else
    step "core: the libraries, the core, quorvel-cli and their tests ($why)"
    step "SKIPPED: the desktop program and its tests, the zip, the installer and their checks"
    bash scripts/build-windows.sh --core
fi
cmake --build "$build" -j "$jobs"

# Every wine program of this stage runs in the build's prefix, which the first start makes, and,
# to save a second a start, through one lasting wine server. Wine's own processes start with the
# first program after it, with the standard streams of none of the tests.
run=$build/wine-run.sh
retries=$build/wine-restarts.log
rm -f "$retries"
tell_restarts() {
    if [ -s "$retries" ]; then
        echo "--- windows: wine failed to start a program $(wc -l <"$retries") times; each was started again:"
        cat "$retries"
    fi
}
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
"$run" "$build/src/cli/quorvel-cli.exe" --version </dev/null >/dev/null 2>&1
# Ended rather than waited for: a lasting server left by a run that was stopped never ends.
wineserver -k 2>/dev/null || true
wineserver -w
trap 'WINEPREFIX=$build/wineprefix wineserver -k 2>/dev/null || true; tell_restarts' EXIT
wineserver -p || echo "no lasting wine server: each program starts one"
"$run" "$build/src/cli/quorvel-cli.exe" --version </dev/null >/dev/null 2>&1

step "a failing program's exit status comes through wine"
status=0
"$run" "$build/src/cli/quorvel-cli.exe" frobnicate >/dev/null 2>&1 || status=$?
if [ $status -ne 2 ]; then
    echo "quorvel-cli.exe frobnicate ended with $status under wine, not 2" >&2
    exit 1
fi

step "ctest under wine"
# wine-run.sh starts again a program that wine failed to start (status 1, not a word printed),
# and logs it in $retries.
QUORVEL_WINE_RETRY=$retries ctest --test-dir "$build" --output-on-failure -j "$jobs"

step "the command-line tool, byte for byte against the Linux build"
if [ -f "$linux_build/CMakeCache.txt" ]; then
    cmake --build "$linux_build" -j "$jobs" --target quorvel-cli
else
    linux_build=$repo/build-compare
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DQUORVEL_BUILD_GUI=OFF >/dev/null
    cmake --build "$linux_build" -j "$jobs" --target quorvel-cli
fi
QUORVEL_WINE_RETRY=$retries python3 scripts/compare-platforms.py "$linux_build/src/cli/quorvel-cli" \
    "$build/src/cli/quorvel-cli.exe" "$run" "$build/compare"

if [ $full = 0 ]; then
    step "SKIPPED: the installer and the desktop program under wine ($why)"
    exit 0
fi
bash scripts/check-windows-install.sh "$build"
