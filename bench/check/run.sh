#!/usr/bin/env bash
# Called by scripts/bench.sh (`scripts/bench.sh check`): the catalogue check of the installed
# program over a generated catalogue of 1 000 definitions (BENCH_CHECK_DEFINITIONS), made from
# the demo's reports: each copy keeps its scripts, parameters and template, and every tenth whose
# query names a column nazev has a fault of its own (that column misspelt), so that the findings
# are written too.
# Uses BENCH_BUILD, BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD; loads the demo into
# bench_check_firma and bench_check_tanvik. Target: under 60 s for 1 000 definitions.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=${BENCH_CHECK_DEFINITIONS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/../../demo/load.sh" "$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" \
  bench_check_firma bench_check_tanvik >/dev/null
client=$(command -v mariadb || command -v mysql)
sql() { "$client" --no-defaults -h "$BENCH_HOST" -P "$BENCH_PORT" -u "$BENCH_USER" "-p$BENCH_PASSWORD" \
  --default-character-set=cp1250 bench_check_firma -N -e "$1"; }
# Every column but id, in their order, for the copies.
columns=$(sql "select group_concat(concat('\`', column_name, '\`') order by ordinal_position)
               from information_schema.columns where table_schema = 'bench_check_firma'
               and table_name = 'def_prehledy' and column_name <> 'id'")
sql "create table _vzory select $columns from def_prehledy order by id"
while [ "$(sql "select count(*) from def_prehledy")" -lt "$count" ]; do
  have=$(sql "select count(*) from def_prehledy")
  sql "insert into def_prehledy ($columns) select $columns from _vzory
       limit $((count - have))"
done
sql "update def_prehledy set titul = concat(titul, ' ', id) where id > 20"
sql "update def_prehledy set dotaz = replace(dotaz, 'nazev', 'nazevv') where id > 20 and id % 10 = 0"
sql "drop table _vzory"

program=$work/program
cmake --install "$BENCH_BUILD/prehledy" --prefix "$program" >/dev/null
python3 - "$program/prehledy.INI" <<PY
import sys
path = sys.argv[1]
text = open(path, encoding='cp1250').read()
logon = ('[LogOn]\r\nIP=$BENCH_HOST\r\nSQLport=$BENCH_PORT\r\nDatabase=bench_check_firma\r\n'
         'User=$BENCH_USER\r\nPassword=$BENCH_PASSWORD\r\n')
open(path, 'w', encoding='cp1250').write(text.replace('[LogOn]\n', logon, 1).replace('[LogOn]\r\n', logon, 1))
PY

status=0
start=$(date +%s.%N)
"$program/prehledy" --check --json "$work/check.json" --html "$work/check.html" \
  --pdf "$work/check.pdf" >"$work/out.txt" 2>"$work/err.txt" || status=$?
end=$(date +%s.%N)
tail -n 1 "$work/out.txt"
if [ "$status" -ge 2 ]; then
  echo "the check failed (exit code $status):" >&2
  cat "$work/err.txt" >&2
  exit 1
fi
awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN {
  t = e - s; printf "%d definitions checked in %.2f s (%.1f ms each; target under 60 s)\n", n, t, 1000 * t / n
  exit (t < 60 ? 0 : 1) }'
