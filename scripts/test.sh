#!/usr/bin/env bash
# Set-up, the format check of the sources, configure, build and run every test. BUILD_DIR (default
# build) may be set. --sanitize builds and tests with the address and undefined-behaviour
# sanitizers instead (BUILD_DIR default build-sanitize); further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
if [ "${1:-}" = --sanitize ]; then
  sanitize=1
  shift
fi
scripts/setup.sh
scripts/format.sh
if [ "$sanitize" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S . -B "$build" -G Ninja -DPREHLEDY_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  # Leaks of the libraries' own caches (fontconfig, Qt's plugins) are not ours to mend.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-build}
  cmake -S . -B "$build" -G Ninja -DPREHLEDY_TESTS=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
