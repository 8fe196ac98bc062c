#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   run   the build tools and the libraries the two programs need, and a Japanese font
#   test  all of run, and what only the tests, the fuzzing, the benchmarks and the package checks
#         use
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config
    libz80ex-dev zlib1g-dev libspng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev liblcms2-dev
    qt6-base-dev qt6-translations-l10n libx11-dev libxkbcommon-dev
    fonts-ipafont-gothic
)
test_packages=(
    clang libclang-rt-dev python3 libgtest-dev libgmock-dev libbenchmark-dev
    libjpeg-turbo-progs libvips-tools imagemagick webp mate-backgrounds
    xvfb xauth openbox
    desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
    appstream lintian man-db
)

case "${1:-}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
