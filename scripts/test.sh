#!/usr/bin/env bash
# Set-up, the format check of the sources, configure, build and run every test. BUILD_DIR (default build) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DPREHLEDY_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
