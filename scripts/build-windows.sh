#!/usr/bin/env bash
# Cross-builds quorvel.exe and quorvel-cli.exe for 64-bit Windows on Debian, then packs the
# portable zip and the installer.
#
# Installs the cross tools it needs, fetches the Debian source packages of the libraries and of
# Qt (scripts/fetch-deb-source.sh), builds each of them once into a folder of the cache named
# after its version (reused while the version and its recipe below stay the same), then builds
# the program in build-windows/ with cmake/mingw-w64-x86_64.cmake.
#
#   QUORVEL_CACHE          the cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/quorvel)
#   QUORVEL_WINDOWS_BUILD  the program's build folder (default build-windows/ in the repo)
#   QUORVEL_JOBS           parallel compile jobs (default 6)
#
# With --deps-only it stops after the libraries; with --no-package after the two programs. With
# --core it builds neither Qt nor the desktop program: the libraries, the core and quorvel-cli
# only, which takes minutes where Qt takes half an hour on two processors. --qt-cached only tells,
# by its exit status, whether the cache holds the Qt that a full build would use.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
build=${QUORVEL_WINDOWS_BUILD:-$repo/build-windows}
jobs=${QUORVEL_JOBS:-6}
stop_after=package
with_qt=1
case "${1:-}" in
--deps-only) stop_after=deps ;;
--no-package) stop_after=programs ;;
--core)
    stop_after=programs
    with_qt=0
    ;;
--qt-cached) stop_after=query ;;
"") ;;
*)
    echo "usage: $0 [--deps-only | --no-package | --core | --qt-cached]" >&2
    exit 2
    ;;
esac

triple=x86_64-w64-mingw32
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mingw_root=/usr/$triple
wine=/usr/lib/wine/wine64

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools nasm libz-mingw-w64-dev
    wine wine64 nsis dpkg-dev zip
    cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgtest-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The dependencies' recipes. Each is called in an empty build folder with the unpacked source
# ($1) and the prefix to install into ($2). Everything is static except Qt, so that the
# programs carry only Qt's DLLs and the compiler's runtime beside them.
cmake_static=(
    -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
)

recipe_libjpeg_turbo() {
    # The SIMD code is assembled with nasm; REQUIRE_SIMD fails the build rather than quietly
    # dropping it. The default libjpeg 6.2 interface, as Debian's libjpeg62-turbo.
    cmake "$1" "${cmake_static[@]}" -DCMAKE_INSTALL_PREFIX="$2" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
    cmake --build . -j "$jobs" --target install
}

recipe_libspng() {
    # Its CMakeLists configures the static library only beside the shared one, whose DLL is
    # then dropped. spng.h marks its functions dllimport unless SPNG_STATIC is defined, so the
    # .pc says so; the static library is named libspng_static.a. zlib is the DLL of libz-mingw-w64-dev.
    cmake "$1" "${cmake_static[@]}" -DCMAKE_INSTALL_PREFIX="$2" \
        -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF
    cmake --build . -j "$jobs" --target install
    mv "$2/lib/libspng_static.a" "$2/lib/libspng.a"
    rm -rf "$2"/lib/pkgconfig/libspng.pc "$2"/lib/libspng.dll* "$2"/bin
    write_pc "$2" spng "$3" "-lspng -lz" "-DSPNG_STATIC"
}

recipe_giflib() {
    # Only the library; the Makefile's shared library and utilities need a POSIX host.
    make -C "$1" -j "$jobs" CC="$triple-gcc-posix" AR="$triple-ar" \
        CFLAGS="-std=gnu99 -O2 -Wall" OFLAGS= libgif.a
    install -D -m 644 "$1/libgif.a" "$2/lib/libgif.a"
    install -D -m 644 "$1/gif_lib.h" "$2/include/gif_lib.h"
    make -C "$1" clean >/dev/null
    write_pc "$2" libgif "$3" -lgif ""
}

recipe_libwebp() {
    cmake "$1" "${cmake_static[@]}" -DCMAKE_INSTALL_PREFIX="$2" \
        -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
        -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
    cmake --build . -j "$jobs" --target install
}

recipe_lcms2() {
    # The alignment Debian's own build sets (that of double), so the library lays out its
    # memory as on Linux. Its threads are Windows' own: the configure check still finds
    # winpthread and writes -lpthread into the .pc, which the static link does not want.
    CPPFLAGS="-DCMS_PTR_ALIGNMENT=8" "$1/configure" --host="$triple" --prefix="$2" \
        CC="$triple-gcc-posix" --enable-static --disable-shared \
        --without-jpeg --without-tiff --without-zlib >/dev/null
    make -C src -j "$jobs" install >/dev/null
    make -C include install >/dev/null
    install -D -m 644 lcms2.pc "$2/lib/pkgconfig/lcms2.pc"
    sed -i 's/-lpthread//g' "$2/lib/pkgconfig/lcms2.pc"
}

recipe_z80ex() {
    # Z80EX_STATIC_ONLY: the shared library's import library would take the static one's name.
    cmake "$1" "${cmake_static[@]}" -DCMAKE_INSTALL_PREFIX="$2" -DZ80EX_STATIC_ONLY=ON
    cmake --build . -j "$jobs" --target install
}

recipe_googletest() {
    # gtest_disable_pthreads: the MinGW-w64 build takes Windows' own threads.
    cmake "$1" "${cmake_static[@]}" -DCMAKE_INSTALL_PREFIX="$2" -DBUILD_GMOCK=ON \
        -Dgtest_disable_pthreads=ON
    cmake --build . -j "$jobs" --target install
}

recipe_qt6_base() {
    # Debian's own Qt (moc, rcc, uic) runs as the host tools: QT_HOST_PATH=/usr.
    # Only Core, Gui, Widgets, Network and Test (for the tests), with the Windows platform plugin
    # and the offscreen one (for the tests).
    # tabletevent: Debian's source drops the wintab headers it needs.
    # dynamicgl: Widgets does not use OpenGL; linking opengl32 directly needs no ANGLE or
    #   software fallback DLL.
    # system_*: MinGW-w64 has no such libraries, so Qt's bundled copies are built in.
    # zstd: there is none for MinGW-w64; Qt then has the host rcc write uncompressed resources.
    cmake "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$2" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DBUILD_WITH_PCH=OFF \
        -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON \
        -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_opengl_desktop=ON \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
        >configure.log
    cmake --build . -j "$jobs"
    cmake --install . >/dev/null
}

# A pkg-config file for a library whose own build writes none that fits: prefix, name, version,
# libs, cflags.
write_pc() {
    mkdir -p "$1/lib/pkgconfig"
    cat >"$1/lib/pkgconfig/$2.pc" <<EOF
prefix=$1
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $2
Description: $2 (static, for Windows)
Version: $3
Libs: -L\${libdir} $4
Cflags: -I\${includedir} $5
EOF
}

# The sources: Debian's, of the versions this machine's apt sources have now.
sources=$cache/windows-sources
declare -A version folder
while read -r name ver dir; do
    version[$name]=$ver
    folder[$name]=$dir
done < <(bash "$repo/scripts/fetch-deb-source.sh" "$sources" \
    libspng libjpeg-turbo giflib libwebp lcms2 z80ex $([ $with_qt = 0 ] || echo qt6-base))
version[googletest]=$(dpkg-query -W -f='${Version}' libgtest-dev)
folder[googletest]=/usr/src/googletest

order=(libjpeg-turbo libspng giflib libwebp lcms2 z80ex googletest)
[ $with_qt = 0 ] || order+=(qt6-base)
prefix_of() {
    local recipe=recipe_${1//-/_}
    # The folder changes when the version, the recipe or the toolchain does.
    local hash
    hash=$({ declare -f "$recipe" write_pc; sha256sum "$toolchain" | cut -c1-8; } | sha256sum | cut -c1-8)
    # Without the version's epoch: a colon would split the folder in PKG_CONFIG_LIBDIR.
    echo "$cache/windows-$1-${version[$1]#*:}-$hash"
}
if [ "$stop_after" = query ]; then
    qt=$(prefix_of qt6-base)
    if [ -f "$qt/.complete" ]; then
        echo "Qt for Windows is cached in $qt"
        exit 0
    fi
    echo "Qt for Windows is not cached ($qt)"
    exit 1
fi
prefixes=()
index=0
for name in "${order[@]}"; do
    index=$((index + 1))
    recipe=recipe_${name//-/_}
    prefix=$(prefix_of "$name")
    prefixes+=("$prefix")
    if [ -f "$prefix/.complete" ]; then
        echo "[$index/${#order[@]}] $name ${version[$name]}: cached in $prefix"
        continue
    fi
    echo "[$index/${#order[@]}] $name ${version[$name]}: building..."
    started=$(date +%s)
    work=$cache/windows-build/$name
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    log=$cache/windows-build/$name.log
    # Not under "if": errexit must stop the recipe at its first failing step.
    set +e
    (
        set -e
        cd "$work"
        "$recipe" "${folder[$name]}" "$prefix" "${version[$name]}"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "$name: build failed, see $log" >&2
        exit 1
    fi
    rm -rf "$work"
    touch "$prefix/.complete"
    echo "[$index/${#order[@]}] $name ${version[$name]}: built in $(($(date +%s) - started)) s into $prefix"
done
if [ $with_qt = 1 ]; then
    qt_prefix=${prefixes[-1]}
    # Qt's Japanese messages, where Qt looks for them (Debian's .qm files, which any Qt 6.4 reads).
    install -D -m 644 /usr/share/qt6/translations/qtbase_ja.qm "$qt_prefix/translations/qtbase_ja.qm"
fi
[ "$stop_after" = deps ] && exit 0

prefix_list=$(
    IFS=';'
    echo "${prefixes[*]}"
)
if [ $with_qt = 1 ]; then
    programs=(quorvel quorvel-cli)
    qt_options=(-DQUORVEL_BUILD_GUI=ON -DQT_HOST_PATH=/usr
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
else
    programs=(quorvel-cli)
    qt_options=(-DQUORVEL_BUILD_GUI=OFF)
fi
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WINDOWS_PREFIXES="$prefix_list" \
    -DQUORVEL_WINE="$wine" "${qt_options[@]}" \
    -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${programs[@]}"
for program in "${programs[@]}"; do
    echo "built $(find "$build/src" -name "$program.exe")"
done
[ $with_qt = 0 ] || echo "$qt_prefix" >"$build/qt-prefix.txt"
[ "$stop_after" = programs ] && exit 0

bash "$repo/scripts/package-windows.sh" "$build" "$qt_prefix"
