#!/usr/bin/env bash
# Called by scripts/bench.sh: the catalogue window of 200 reports in 12 groups, from a connected
# session to the shown and painted window, on the offscreen platform. Uses BENCH_BUILD,
# BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD; the catalogue is made in the database
# bench_catalogue. Target: the first window (the one a start-up makes) under 300 ms.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
exec "$BENCH_BUILD/bench/catalogue/bench_catalogue" "${BENCH_CATALOGUE_ROUNDS:-10}"
