#!/usr/bin/env bash
# Builds the benchmarks, starts a private MariaDB, loads the bench_rows data sets and runs every
# bench/*/run.sh. Each run.sh gets BENCH_BUILD, BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD
# and BENCH_DB (databases bench_10k, bench_100k and bench_1m hold 10k, 100k and 1M rows).
# BENCH_SIZES (default "10000 100000 1000000") picks the data sets; arguments pick bench folders
# (e.g. `scripts/bench.sh catalogue`: the catalogue window makes its own catalogue table).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPREHLEDY_TESTS=OFF -DPREHLEDY_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

dbdir=$build/benchdb
scripts/testdb.sh start "$dbdir"
trap 'scripts/testdb.sh stop "$dbdir"' EXIT
export BENCH_BUILD=$(cd "$build" && pwd) BENCH_HOST=127.0.0.1 BENCH_PORT=$(cat "$dbdir/port")
export BENCH_USER=test BENCH_PASSWORD=test
for rows in ${BENCH_SIZES:-10000 100000 1000000}; do
  case $rows in 10000) name=bench_10k ;; 100000) name=bench_100k ;; 1000000) name=bench_1m ;; *) name=bench_$rows ;; esac
  bench/dataset.sh "$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" "$name" "$rows"
done

folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  for d in bench/*/; do [ -x "$d/run.sh" ] && folders+=("$(basename "$d")"); done
fi
for f in "${folders[@]}"; do
  echo "=== $f"
  bench/"$f"/run.sh
done
