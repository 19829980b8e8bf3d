#!/usr/bin/env bash
# Engine benchmark: the plain list report of bench_rows to PDF, engine and floor side by side,
# for each data set; prints print time, peak memory and the engine/floor time ratio.
# Env from scripts/bench.sh: BENCH_BUILD BENCH_HOST BENCH_PORT BENCH_USER BENCH_PASSWORD;
# BENCH_SIZES picks the data sets (default "10000 100000 1000000").
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
bin=$BENCH_BUILD/bench/engine
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %8s %7s %10s %8s %10s %8s %7s\n' rows pages engine_s engine_mb floor_s floor_mb ratio check
for rows in ${BENCH_SIZES:-10000 100000 1000000}; do
  case $rows in 10000) db=bench_10k ;; 100000) db=bench_100k ;; 1000000) db=bench_1m ;; *) db=bench_$rows ;; esac
  args=("$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" "$db")
  e=$("$bin/bench_engine_report" "${args[@]}" "$out/engine.pdf")
  f=$("$bin/bench_engine_floor" "${args[@]}" "$out/floor.pdf")
  val() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
  es=$(val print_s "$e"); em=$(val peak_mb "$e"); fs=$(val print_s "$f"); fm=$(val peak_mb "$f")
  pages=$(val pages "$e")
  check=ok
  qpdf --check "$out/engine.pdf" >/dev/null 2>&1 || check=BAD
  ratio=$(awk -v a="$es" -v b="$fs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-8s %8s %7s %10s %8s %10s %8s %7s\n' "$rows" "$pages" "$es" "$em" "$fs" "$fm" "$ratio" "$check"
done
echo "targets: ratio <= 2.00 at 100000 rows; engine peak memory <= 400 MB at 1000000 rows"
