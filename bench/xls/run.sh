#!/usr/bin/env bash
# XLS benchmark: the XLS stage's workbook writer and a plain libxlsxwriter loop (the floor) on
# bench_rows, side by side for each data set; prints time, peak memory, the stage/floor time
# ratio and whether both workbooks open in openpyxl with the same, right cell count.
# Env from scripts/bench.sh: BENCH_BUILD BENCH_HOST BENCH_PORT BENCH_USER BENCH_PASSWORD;
# BENCH_SIZES picks the data sets (default "100000 1000000"; 10000 is too small to tell).
set -euo pipefail
bin=$BENCH_BUILD/bench/xls/bench_xls
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python=/usr/bin/python3
[ -x "$python" ] || python=python3
count_cells() {
  "$python" - "$1" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
print(sum(1 for ws in wb.worksheets for row in ws.iter_rows(values_only=True) for v in row if v is not None))
PY
}
sizes=()
for rows in ${BENCH_SIZES:-100000 1000000}; do [ "$rows" = 10000 ] || sizes+=("$rows"); done
printf '%-8s %8s %9s %8s %9s %6s %s\n' rows stage_s stage_mb floor_s floor_mb ratio cells
for rows in "${sizes[@]}"; do
  case $rows in 100000) db=bench_100k ;; 1000000) db=bench_1m ;; *) db=bench_$rows ;; esac
  args=("$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" "$db")
  s=$("$bin" stage "${args[@]}" "$out/stage.xlsx")
  f=$("$bin" floor "${args[@]}" "$out/floor.xlsx")
  val() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
  ss=$(val time_s "$s"); sm=$(val peak_mb "$s"); fs=$(val time_s "$f"); fm=$(val peak_mb "$f")
  ratio=$(awk -v a="$ss" -v b="$fs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  # Row 1 holds the five titles; every row five cells but a NULL note.
  expected=$(mariadb -h"$BENCH_HOST" -P"$BENCH_PORT" -u"$BENCH_USER" -p"$BENCH_PASSWORD" -N -B "$db" \
    -e "select 5 + 4 * count(*) + count(poznamka) from bench_rows")
  cs=$(count_cells "$out/stage.xlsx"); cf=$(count_cells "$out/floor.xlsx")
  cells="$cs"
  { [ "$cs" = "$expected" ] && [ "$cf" = "$expected" ]; } && cells="$cs ok" || cells="stage $cs floor $cf expected $expected BAD"
  printf '%-8s %8s %9s %8s %9s %6s %s\n' "$rows" "$ss" "$sm" "$fs" "$fm" "$ratio" "$cells"
done
echo "targets: ratio <= 1.30; stage peak memory < 100 MB at 1000000 rows"
