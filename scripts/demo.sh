#!/usr/bin/env bash
# Set-up, build, install a program folder, start a private MariaDB with the demo database
# and run a demo report in web mode; prints the path of the delivered file.
#
#   DEMO_DIR     where the program folder, the server's data and the working folder go
#                (default: BUILD_DIR/demo)
#   DEMO_PROGRAM prehledy (default) or tdranel: Tdranel renders delivery note DEMO_DOCUMENT
#                (default 2204002) of the demo forwarding database, stores it in doklady
#                and the path of its copy is printed
#   DEMO_REPORT  the report run (default 1, the customer list; see demo/README.md)
#   DEMO_FORMAT  pdf or html (default pdf)
#   DEMO_KEEP_SERVER=1 leaves the private server running afterwards
#
#   scripts/demo.sh --catalogue opens the catalogue window on the demo database instead, as
#   workstation 01 of a Kalvor05 installation (needs a display: DISPLAY or WAYLAND_DISPLAY);
#   the program runs until its window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
catalogue=0
if [ "${1:-}" = --catalogue ]; then
  catalogue=1
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: --catalogue needs a display (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
    exit 2
  fi
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--catalogue]" >&2
  exit 2
fi
scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

demo=${DEMO_DIR:-$root/$build/demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
program=$demo/program
rm -rf "$program"
cmake --install "$build" --prefix "$program" >/dev/null

scripts/testdb.sh start "$demo/db"
if [ "${DEMO_KEEP_SERVER:-0}" != 1 ]; then
  trap 'scripts/testdb.sh stop "$demo/db"' EXIT
fi
port=$(cat "$demo/db/port")
demo/load.sh 127.0.0.1 "$port" test test

# Sets keys that a cp1250 settings file already has: set_ini FILE SECTION KEY=VALUE...
set_ini() {
  python3 - "$@" <<'PY'
import sys
path, section = sys.argv[1], sys.argv[2].lower()
values = {k.lower(): v for k, v in (a.split("=", 1) for a in sys.argv[3:])}
lines = open(path, encoding="cp1250", newline="").read().splitlines()
out, current = [], ""
for line in lines:
    stripped = line.strip()
    if stripped.startswith("["):
        current = stripped.strip("[]").lower()
    elif current == section and "=" in stripped and not stripped.startswith(";"):
        key = stripped.split("=", 1)[0].strip()
        if key.lower() in values:
            line = key + "=" + values[key.lower()]
    out.append(line)
open(path, "w", encoding="cp1250", newline="").write("\r\n".join(out) + "\r\n")
PY
}

# The directory server of web mode is the private server.
set_ini "$program/prehledy.INI" Directory host=127.0.0.1 port="$port" user=test password=test

mkdir -p "$demo/work"
if [ "$catalogue" = 1 ]; then
  # The host's settings file lies beside the program folder; its password is the private
  # server's test password.
  printf '[LogOn]\r\nIP=127.0.0.1\r\nSQLport=%s\r\nUser=test\r\nPassword=test\r\nDatabase=demo_firma\r\nCisloPC=01\r\n' \
    "$port" >"$demo/kalvor05.ini"
  status=0
  (cd "$demo/work" && "$program/prehledy") || status=$?
  rm -f "$demo/kalvor05.ini"
  exit "$status"
fi
if [ "${DEMO_PROGRAM:-prehledy}" = tdranel ]; then
  # The forwarding database "dranel" on the private server; the copy goes to program/kopie.
  document=${DEMO_DOCUMENT:-2204002}
  set_ini "$program/dranel.ini" LogON IP=127.0.0.1 SQLport="$port" User=test Password=test
  status=0
  (cd "$demo/work" && "$program/Tdranel" /DL "$document" pdf) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "demo: Tdranel ended with exit code $status" >&2
    exit "$status"
  fi
  echo "$program/kopie/dl$document.pdf"
  exit 0
fi

report=${DEMO_REPORT:-1}
format=${DEMO_FORMAT:-pdf}
status=0
(cd "$demo/work" && "$program/prehledy" "/php=$format" /ico=12345678 "/id=$report" /idfile=demo) || status=$?
output=$program/demo.$format
if [ "$status" -ne 0 ]; then
  echo "demo: report $report ended with exit code $status; the error page is $output" >&2
  exit "$status"
fi
echo "$output"
