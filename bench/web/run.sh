#!/usr/bin/env bash
# Called by scripts/bench.sh (`scripts/bench.sh web`): web-mode runs of the installed program per
# second for a small report (the demo's customer list, report 1, PDF): one run at a time, twenty
# started at once under twenty output names, and twenty at once under one output name (they
# take turns in their report folder). Uses BENCH_BUILD, BENCH_HOST, BENCH_PORT, BENCH_USER,
# BENCH_PASSWORD; loads the demo into bench_web_firma and bench_web_tanvik.
# BENCH_WEB_RUNS changes the number of runs of each measurement.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_WEB_RUNS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/../../demo/load.sh" "$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" \
  bench_web_firma bench_web_tanvik >/dev/null
program=$work/program
cmake --install "$BENCH_BUILD/prehledy" --prefix "$program" >/dev/null
# The directory server of web mode: the bench server.
python3 - "$program/prehledy.INI" <<PY
import re, sys
path = sys.argv[1]
text = open(path, encoding='cp1250').read()
directory = ('[Directory]\r\nHost=$BENCH_HOST\r\nPort=$BENCH_PORT\r\nDatabase=bench_web_tanvik\r\n'
             'User=$BENCH_USER\r\nPassword=$BENCH_PASSWORD\r\n\r\n')
text = re.sub(r'\[Directory\][^\[]*', lambda m: directory, text)
open(path, 'w', encoding='cp1250').write(text)
PY

failures=0
one() { # output name, working folder
  mkdir -p "$2"
  if ! (cd "$2" && "$program/prehledy" /php=pdf /ico=12345678 /id=1 "/idfile=$1" 2>/dev/null); then
    echo "run $1 failed" >&2
    return 1
  fi
}
now() { date +%s.%N; }
report() { # label, start, end
  awk -v l="$1" -v s="$2" -v e="$3" -v n="$runs" \
    'BEGIN { t = e - s; printf "%-44s %3d runs in %6.2f s: %6.2f runs/s\n", l, n, t, n / t }'
}

one warm "$work/w" || failures=$((failures + 1)) # caches warm
start=$(now)
for i in $(seq "$runs"); do one "seq$i" "$work/s$i" || failures=$((failures + 1)); done
report "one at a time" "$start" "$(now)"

for shared in no yes; do
  start=$(now)
  pids=()
  for i in $(seq "$runs"); do
    name=par$i
    [ "$shared" = yes ] && name=shared
    one "$name" "$work/p$shared$i" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || failures=$((failures + 1)); done
  label="$runs at once, own output names"
  [ "$shared" = yes ] && label="$runs at once, one output name (take turns)"
  report "$label" "$start" "$(now)"
done
echo "failed runs: $failures"
[ "$failures" -eq 0 ]
