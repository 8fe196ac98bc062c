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

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
