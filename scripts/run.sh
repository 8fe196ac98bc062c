#!/usr/bin/env bash
# Installs what is missing for running, builds the two programs and starts the desktop program
# with the given arguments (the command-line tool's help when built without Qt).
# Usage: scripts/run.sh [ARGUMENT...], e.g. scripts/run.sh photo.d88
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh" run
# Running needs neither the tests nor their libraries; test-all.sh turns them on again.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$root/build" -j "$(nproc)"
# The arguments are taken in the caller's folder, so a relative path means what it says there.
if [ -x "$root/build/src/app/quorvel" ]; then
    exec "$root/build/src/app/quorvel" "$@"
fi
exec "$root/build/src/cli/quorvel-cli" --help
