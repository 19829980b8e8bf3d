#!/usr/bin/env bash
# Engine benchmark: the plain list of bench_rows to PDF, for each data set, side by side in one
# run: the engine's list report (bench_engine_report), the installed program's web run of the
# same rows with the default template, the engine's own QPainter floor (bench_engine_floor), and
# the two shared floors: QPainter on QPdfWriter (pdf-qt, the Qt floor) and content streams
# written straight (pdf-direct, the physical floor). Prints wall time and peak memory of each
# process and the ratios to both floors.
# Env from scripts/bench.sh: BENCH_BUILD BENCH_HOST BENCH_PORT BENCH_USER BENCH_PASSWORD;
# BENCH_SIZES picks the data sets (default "10000 100000 1000000"); BENCH_CPUS (e.g. "2,3")
# pins every process to those cores.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
here=$(cd "$(dirname "$0")" && pwd)
bin=$BENCH_BUILD/bench/engine
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")

# The installed program, its directory server the bench server, a report definition per data
# set (no template of its own: the default template).
"$here/../../demo/load.sh" "$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" \
  bench_prog_firma bench_prog_tanvik >/dev/null
program=$out/program
cmake --install "$BENCH_BUILD/prehledy" --prefix "$program" >/dev/null
python3 - "$program/prehledy.INI" <<PY
import re, sys
path = sys.argv[1]
text = open(path, encoding='cp1250').read()
directory = ('[Directory]\r\nHost=$BENCH_HOST\r\nPort=$BENCH_PORT\r\nDatabase=bench_prog_tanvik\r\n'
             'User=$BENCH_USER\r\nPassword=$BENCH_PASSWORD\r\n\r\n')
text = re.sub(r'\[Directory\][^\[]*', lambda m: directory, text)
open(path, 'w', encoding='cp1250').write(text)
PY
client=$(command -v mariadb || command -v mysql)
cnf=$out/client.cnf
printf '[client]\nhost=%s\nport=%s\nuser=%s\npassword=%s\n' "$BENCH_HOST" "$BENCH_PORT" \
  "$BENCH_USER" "$BENCH_PASSWORD" >"$cnf"
definition() { # id, database
  "$client" --defaults-file="$cnf" --default-character-set=utf8mb4 bench_prog_firma -e "
    INSERT INTO def_prehledy (id, titul, skupina, param, iniho, pripr, dotaz, graf, generovat_xls,
      vyber, pro_pc, popis, index_skupiny) VALUES
    ($1, 'Seznam dodávek $2', 'Bench', '', '', '',
     'select id, datum, odberatel, castka, pocet, poznamka from $2.bench_rows order by id',
     'N', 'N', 'N', '00', 'bench', 1)"
}

# Runs a command; sets wall and cpu (user + system, s) and mb (peak resident) of the process.
measure() {
  if ! /usr/bin/time -f '%e %M %U %S' -o "$out/time" "${pin[@]}" "$@" >"$out/stdout" 2>"$out/stderr"; then
    echo "failed: $*" >&2
    tail -5 "$out/stderr" >&2
    wall=0 mb=0 cpu=0
    return 1
  fi
  read -r wall kb user sys <"$out/time"
  mb=$((kb / 1024))
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
check() { qpdf --check "$1" >/dev/null 2>&1 && echo ok || echo BAD; }

# Ratios of wall time; those of processor time in brackets (steadier on a busy machine).
printf '%-8s %-9s %8s %7s %8s %9s %9s %7s %7s %5s\n' rows run wall_s cpu_s peak_mb /physical /qt '(/phys)' '(/qt)' check
for rows in ${BENCH_SIZES:-10000 100000 1000000}; do
  case $rows in 10000) db=bench_10k id=901 ;; 100000) db=bench_100k id=902 ;; 1000000) db=bench_1m id=903 ;; *) db=bench_$rows id=904 ;; esac
  args=("$BENCH_HOST" "$BENCH_PORT" "$BENCH_USER" "$BENCH_PASSWORD" "$db")
  query="select id, datum, odberatel, castka, pocet, poznamka from bench_rows order by id"
  definition "$id" "$db"
  measure "$bin/bench_pdf_direct" "${args[@]}" "$out/direct.pdf" "$query"
  direct=$wall direct_cpu=$cpu direct_mb=$mb
  measure "$bin/bench_pdf_qt" "${args[@]}" "$out/qt.pdf" "$query"
  qt=$wall qt_cpu=$cpu qt_mb=$mb
  line() { # name, wall, cpu, mb, file
    printf '%-8s %-9s %8s %7s %8s %9s %9s %7s %7s %5s\n' "$rows" "$1" "$2" "$3" "$4" \
      "$(ratio "$2" "$direct")" "$(ratio "$2" "$qt")" "$(ratio "$3" "$direct_cpu")" \
      "$(ratio "$3" "$qt_cpu")" "$(check "$5")"
  }
  line physical "$direct" "$direct_cpu" "$direct_mb" "$out/direct.pdf"
  line qt "$qt" "$qt_cpu" "$qt_mb" "$out/qt.pdf"
  measure "$bin/bench_engine_floor" "${args[@]}" "$out/floor.pdf"
  line floor "$wall" "$cpu" "$mb" "$out/floor.pdf"
  measure "$bin/bench_engine_report" "${args[@]}" "$out/engine.pdf"
  line engine "$wall" "$cpu" "$mb" "$out/engine.pdf"
  rm -rf "$out/run" && mkdir -p "$out/run"
  cd "$out/run"
  if measure "$program/prehledy" /php=pdf /ico=12345678 "/id=$id" /idfile=bench; then
    line program "$wall" "$cpu" "$mb" "$program/bench.pdf"
  fi
  cd - >/dev/null
  rm -f "$out"/*.pdf "$program/bench.pdf"
done
echo "targets at 100000 rows: program <= 2.50 x physical and <= 1.00 x qt; engine <= 1.50 x physical"
echo "          at 1000000 rows: program under 25 s with a peak below 250 MB"
