#!/usr/bin/env bash
# Set-up, build, install a program folder, start a private MariaDB with the demo database
# and run a demo report in web mode; prints the path of the delivered file.
#
#   DEMO_DIR     where the program folder, the server's data and the working folder go
#                (default: BUILD_DIR/demo)
#   DEMO_REPORT  the report run (default 1, the customer list; see demo/README.md)
#   DEMO_FORMAT  pdf or html (default pdf)
#   DEMO_KEEP_SERVER=1 leaves the private server running afterwards
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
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

# The directory server of web mode is the private server.
python3 - "$program/prehledy.INI" "$port" <<'PY'
import sys
path, port = sys.argv[1], sys.argv[2]
lines = open(path, encoding="cp1250", newline="").read().splitlines()
values = {"host": "127.0.0.1", "port": port, "user": "test", "password": "test"}
out, section = [], ""
for line in lines:
    stripped = line.strip()
    if stripped.startswith("["):
        section = stripped.strip("[]").lower()
    elif section == "directory" and "=" in stripped and not stripped.startswith(";"):
        key = stripped.split("=", 1)[0].strip()
        if key.lower() in values:
            line = key + "=" + values[key.lower()]
    out.append(line)
open(path, "w", encoding="cp1250", newline="").write("\r\n".join(out) + "\r\n")
PY

report=${DEMO_REPORT:-1}
format=${DEMO_FORMAT:-pdf}
mkdir -p "$demo/work"
status=0
(cd "$demo/work" && "$program/prehledy" "/php=$format" /ico=12345678 "/id=$report" /idfile=demo) || status=$?
output=$program/demo.$format
if [ "$status" -ne 0 ]; then
  echo "demo: report $report ended with exit code $status; the error page is $output" >&2
  exit "$status"
fi
echo "$output"
