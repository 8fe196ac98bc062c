#!/usr/bin/env bash
# Builds the browser page into build-web/site/: installs Debian's emscripten and node where they
# are missing, builds the picture libraries and z80ex from Debian's source packages with emscripten
# into the cache (one folder per library and version, reused when present), then the core, the
# command-line tool for node and the page's module, and lays out the static folder.
#
# Environment: QUORVEL_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/quorvel), JOBS (default 6).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=${JOBS:-6}
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
out=$root/build-web
site=$out/site

# Node comes from Debian unless the machine has one already.
packages=(emscripten cmake ninja-build dpkg-dev)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
bash scripts/apt-install.sh "${packages[@]}"

# Debian's emscripten finds its linker's acorn among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emscripten_root=$(em-config EMSCRIPTEN_ROOT)
toolchain=$emscripten_root/cmake/Modules/Platform/Emscripten.cmake
# Read whole: a pipe cut short makes emcc fail on the broken pipe.
emcc_version=$(emcc --version)
emcc_version=${emcc_version%%$'\n'*}
cflags="-O2"

mkdir -p "$cache" "$out"
declare -A version folder
while read -r source ver dir; do
    version[$source]=$ver
    folder[$source]=$dir
done < <(bash scripts/fetch-deb-source.sh "$cache/web-sources" \
    zlib libspng libjpeg-turbo giflib libwebp lcms2 z80ex)

# Writes a pkg-config file for a library installed under prefix.
write_pc() {
    local prefix=$1 name=$2 libs=$3 cflags_extra=${4:-}
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
Name: $name
Description: $name built with emscripten for Quorvel's page
Version: ${version_text:-0}
Libs: $libs
Cflags: -I$prefix/include $cflags_extra
EOF
}

# Compiles the C files given in the current folder into prefix/lib/NAME.a, jobs at a time.
compile_archive() {
    local prefix=$1 name=$2 flags=$3
    shift 3
    local objects=$PWD/.objects
    mkdir -p "$objects" "$prefix/lib"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        "emcc $cflags $flags -c '{}' -o '$objects/'\"\$(basename '{}' .c)\".o"
    rm -f "$prefix/lib/$name.a"
    emar rcs "$prefix/lib/$name.a" "$objects"/*.o
}

# Each recipe builds its library from a copy of the source in the current folder and installs it
# under $1. The copy keeps the cached source clean.
build_zlib() {
    local prefix=$1
    # The dfsg tarball lacks files its CMake build wants; the library is a handful of C files.
    compile_archive "$prefix" libz "-DHAVE_UNISTD_H -DHAVE_STDARG_H" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
        gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
    mkdir -p "$prefix/include"
    cp zlib.h zconf.h "$prefix/include/"
    write_pc "$prefix" zlib "-L$prefix/lib -lz"
}

build_libspng() {
    local prefix=$1 zlib=$2
    # The SIMD paths are for x86 and ARM only.
    compile_archive "$prefix" libspng "-I$zlib/include -DSPNG_DISABLE_OPT" spng/spng.c
    mkdir -p "$prefix/include"
    cp spng/spng.h "$prefix/include/"
    write_pc "$prefix" spng "-L$prefix/lib -lspng -L$zlib/lib -lz"
}

build_libjpeg_turbo() {
    local prefix=$1
    # The Huffman decoder's 64-bit bit buffer, as for x32: wasm32 has 64-bit integers but a 32-bit
    # size_t, which would halve the buffer and make a large photo decode about 15 % slower.
    sed -i 's/defined(__x86_64__) && defined(__ILP32__)/(defined(__x86_64__) || defined(__wasm__)) \&\& defined(__ILP32__)/' \
        jdhuff.h jdhuff.c
    # Word sizes and compiler checks given up front: their try_compile runs fail under emscripten.
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$cflags -DNDEBUG" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=0 -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DREQUIRE_SIMD=OFF \
        -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE \
        -DHAVE_BUILTIN_CTZL=1 -DINLINE_WORKS=1 -DHAVE_VERSION_SCRIPT=0 \
        -DCMAKE_INSTALL_PREFIX="$prefix" >build.log 2>&1 || { cat build.log >&2; return 1; }
    cmake --build build -j "$jobs" --target jpeg-static >>build.log 2>&1 ||
        { cat build.log >&2; return 1; }
    mkdir -p "$prefix/include" "$prefix/lib"
    cp build/libjpeg.a "$prefix/lib/"
    cp jpeglib.h jmorecfg.h jerror.h build/jconfig.h "$prefix/include/"
    write_pc "$prefix" libjpeg "-L$prefix/lib -ljpeg"
}

build_giflib() {
    local prefix=$1
    compile_archive "$prefix" libgif "" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c \
        gif_hash.c openbsd-reallocarray.c quantize.c
    mkdir -p "$prefix/include"
    cp gif_lib.h "$prefix/include/"
    write_pc "$prefix" libgif "-L$prefix/lib -lgif"
}

build_libwebp() {
    local prefix=$1
    # The decoder and the demuxer by hand: the CMake build spends minutes in emscripten's probes
    # and builds the encoder and tools besides. The SIMD and MIPS variants compile to nothing here.
    compile_archive "$prefix" libwebp "-I. -DNDEBUG" src/dec/*.c src/demux/anim_decode.c \
        src/demux/demux.c \
        src/utils/{bit_reader,color_cache,filters,huffman,quant_levels_dec,random,rescaler}_utils.c \
        src/utils/thread_utils.c src/utils/utils.c src/dsp/alpha_processing.c src/dsp/cpu.c \
        src/dsp/dec.c src/dsp/dec_clip_tables.c src/dsp/filters.c src/dsp/lossless.c \
        src/dsp/rescaler.c src/dsp/upsampling.c src/dsp/yuv.c
    mkdir -p "$prefix/include/webp"
    cp src/webp/decode.h src/webp/demux.h src/webp/mux_types.h src/webp/types.h \
        "$prefix/include/webp/"
    write_pc "$prefix" libwebp "-L$prefix/lib -lwebp"
    write_pc "$prefix" libwebpdemux "-L$prefix/lib -lwebp"
}

build_lcms2() {
    local prefix=$1
    compile_archive "$prefix" liblcms2 "-Iinclude" src/*.c
    mkdir -p "$prefix/include"
    cp include/lcms2.h include/lcms2_plugin.h "$prefix/include/"
    write_pc "$prefix" lcms2 "-L$prefix/lib -llcms2"
}

build_z80ex() {
    local prefix=$1
    # Its CMake build probes the byte order by try_compile; the machine is little-endian.
    compile_archive "$prefix" libz80ex "-I. -Iinclude -DWORDS_LITTLE_ENDIAN \
        -DZ80EX_VERSION_STR=${version_text%%-*} -DZ80EX_API_REVISION=1 -DZ80EX_VERSION_MAJOR=1 \
        -DZ80EX_VERSION_MINOR=21 -DZ80EX_RELEASE_TYPE=" z80ex.c
    mkdir -p "$prefix/include/z80ex"
    cp include/z80ex.h include/z80ex_common.h "$prefix/include/z80ex/"
}

# Builds one library into the cache unless a folder of the same version and recipe is there.
declare -A prefix
build_dependency() {
    local source=$1 recipe=$2
    shift 2
    local key
    key=$(printf '%s\n%s\n%s\n' "$emcc_version" "$cflags" "$(declare -f "$recipe" write_pc \
        compile_archive)" | sha256sum | cut -c1-8)
    local dir=$cache/web-$source-${version[$source]//:/_}-$key
    prefix[$source]=$dir
    if [ -f "$dir/.complete" ]; then
        echo "web: $source ${version[$source]}: cached in $dir"
        return
    fi
    local start=$SECONDS work=$out/deps/$source
    rm -rf "$dir" "$work"
    mkdir -p "$out/deps"
    cp -a "${folder[$source]}" "$work"
    (cd "$work" && version_text=${version[$source]} "$recipe" "$dir" "$@")
    touch "$dir/.complete"
    rm -rf "$work"
    echo "web: $source ${version[$source]}: built in $((SECONDS - start)) s into $dir"
}

build_dependency zlib build_zlib
build_dependency libspng build_libspng "${prefix[zlib]}"
build_dependency libjpeg-turbo build_libjpeg_turbo
build_dependency giflib build_giflib
build_dependency libwebp build_libwebp
build_dependency lcms2 build_lcms2
build_dependency z80ex build_z80ex

pkg_path=""
find_root=""
for source in zlib libspng libjpeg-turbo giflib libwebp lcms2 z80ex; do
    pkg_path+="${pkg_path:+:}${prefix[$source]}/lib/pkgconfig"
    find_root+="${find_root:+;}${prefix[$source]}"
done

echo "web: building the core, the command-line tool and the page's module"
start=$SECONDS
# CMake keeps what pkg-config found; other library folders need a new build folder.
if [ "$(cat "$out/core/.libraries" 2>/dev/null)" != "$find_root" ]; then
    rm -rf "$out/core"
    mkdir -p "$out/core"
    echo "$find_root" >"$out/core/.libraries"
fi
PKG_CONFIG_LIBDIR=$pkg_path PKG_CONFIG_PATH="" cmake -S . -B "$out/core" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$find_root" -DCMAKE_PREFIX_PATH="$find_root" \
    -DQUORVEL_BUILD_GUI=OFF -DQUORVEL_BUILD_WEB=ON \
    -DBUILD_TESTING=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=OFF >"$out/core.log" 2>&1 ||
    { cat "$out/core.log" >&2; exit 1; }
cmake --build "$out/core" -j "$jobs" >>"$out/core.log" 2>&1 || { cat "$out/core.log" >&2; exit 1; }
echo "web: core built in $((SECONDS - start)) s"

echo "web: laying out $site"
(cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
rm -rf "$site"
mkdir -p "$site/vendor"
cp web/index.html web/page.js web/page.css web/worker.js web/service-worker.js "$site/"
cp "$out/core/src/web/quorvel-web.js" "$out/core/src/web/quorvel-web.wasm" "$site/"
cp web/node_modules/fflate/umd/index.js "$site/vendor/fflate.js"
cp web/node_modules/fflate/LICENSE "$site/vendor/fflate-LICENSE"
# The service worker's cache is named after the files it keeps, so that a new build replaces it.
stamp=$(cd "$site" && find . -type f ! -name service-worker.js -print0 | sort -z |
    xargs -0 sha256sum | sha256sum | cut -c1-12)
sed -i "s/@BUILD@/$stamp/" "$site/service-worker.js"
echo "web: done: $site (serve it with: python3 -m http.server -d $site)"
