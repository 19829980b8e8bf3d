#!/usr/bin/env bash
# Called by scripts/bench.sh: fetch time of the db layer against a plain Connector/C loop.
# Uses BENCH_BUILD, BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD; BENCH_DB names one
# database, otherwise the 100k and 1M data sets picked by BENCH_SIZES are measured.
set -euo pipefail
if [ -n "${BENCH_DB:-}" ]; then
  dbs=$BENCH_DB
else
  dbs=
  for rows in ${BENCH_SIZES:-100000 1000000}; do
    case $rows in
      10000) ;;  # too small to say anything about fetching
      100000) dbs="$dbs bench_100k" ;;
      1000000) dbs="$dbs bench_1m" ;;
      *) dbs="$dbs bench_$rows" ;;
    esac
  done
fi
BENCH_DBS=$dbs exec "$BENCH_BUILD/bench/db/db_bench" "$@"
