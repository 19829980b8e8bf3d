#!/usr/bin/env bash
# Set-up, build, install a program folder, start a private MariaDB with the demo database
# and run the demo report in web mode; prints the path of the delivered file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "demo: the demo run needs the prehledy program, which is not built yet" >&2
exit 1
