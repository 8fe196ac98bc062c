#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, if any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build clang libclang-rt-dev python3
    libgtest-dev libgmock-dev libbenchmark-dev libz80ex-dev zlib1g-dev
    libspng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev liblcms2-dev pkg-config
    libjpeg-turbo-progs libvips-tools
    qt6-base-dev qt6-translations-l10n libx11-dev
    xvfb xauth fonts-ipafont-gothic imagemagick openbox mate-backgrounds
    desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
)

bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
