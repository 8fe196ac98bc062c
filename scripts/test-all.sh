#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, stage by stage: the normal
# build, the Debian package, the AddressSanitizer and UndefinedBehaviorSanitizer build, a short run
# of each libFuzzer target in a clang build of the core, the browser page's build and tests, and
# the Windows cross-build under wine (scripts/test-windows.sh; without Qt unless Qt is cached or
# QUORVEL_WINDOWS_FULL=1). Every stage runs whatever became of the ones before; the end lists each
# stage's result, and the exit status is 1 when any stage failed. QUORVEL_JOBS caps the parallel
# jobs (default: the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=${QUORVEL_JOBS:-$(nproc)}
results=()
failed=0

# Runs one stage, NAME and then its command; a failure is noted and the next stage runs.
stage() {
    local name=$1
    shift
    local start=$SECONDS
    echo "=== stage $name"
    if "$@"; then
        results+=("passed  $name ($((SECONDS - start)) s)")
    else
        results+=("FAILED  $name ($((SECONDS - start)) s)")
        failed=1
    fi
}

normal() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON &&
        cmake --build build -j "$jobs" &&
        QT_QPA_PLATFORM=offscreen ctest --test-dir build -LE package --output-on-failure -j "$jobs"
}

package() {
    ctest --test-dir build -L package --no-tests=error --output-on-failure
}

sanitize() {
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON \
        -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=OFF &&
        cmake --build build-sanitize -j "$jobs" &&
        QT_QPA_PLATFORM=offscreen ctest --test-dir build-sanitize -LE package --output-on-failure \
            -j "$jobs"
}

fuzz() {
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_BUILD_GUI=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=ON &&
        cmake --build build-fuzz -j "$jobs" &&
        ctest --test-dir build-fuzz -L fuzz --no-tests=error --output-on-failure -j "$jobs"
}

# The page is compared with the normal build's quorvel-cli when there is one.
web() {
    if [ -x build/src/cli/quorvel-cli ]; then
        QUORVEL_NATIVE_CLI=$PWD/build/src/cli/quorvel-cli bash scripts/test-web.sh
    else
        bash scripts/test-web.sh
    fi
}

stage dependencies bash scripts/install-deps.sh test
stage normal normal
stage package package
stage sanitize sanitize
stage fuzz fuzz
stage web web
stage windows bash scripts/test-windows.sh

echo "=== results"
printf '%s\n' "${results[@]}"
exit "$failed"
