#!/usr/bin/env bash
# Cross-builds Tolbrisk for Windows with mingw-w64 and runs its tests under Wine: the unit tests
# and the end-to-end suite of tests/windows, in a fresh Wine prefix that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

source scripts/wine-env.sh
cmake --preset windows-ci
cmake --build --preset windows-ci -j "$jobs"
waitForWine
ctest --preset windows-ci -j "$jobs"
