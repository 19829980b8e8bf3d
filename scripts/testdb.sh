#!/usr/bin/env bash
# A private MariaDB server for the tests and the demo.
#
#   testdb.sh start DIR   data folder DIR/data, a free port on 127.0.0.1 written to
#                         DIR/port, the socket's path written to DIR/socket (a short path
#                         under /tmp: socket paths are limited to about 100 bytes);
#                         user "test" / password "test" with every right. An already
#                         running server in DIR is kept.
#   testdb.sh stop DIR    stops it (the data folder stays).
#   testdb.sh restart DIR stops it and starts it again on the same port (as a server
#                         restart meets the clients: every connection is dropped).
#   TESTDB_PORT=N testdb.sh start DIR   starts it on port N.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|restart DIR" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock=/tmp/prehledy-db-$(printf '%s' "$dir" | md5sum | cut -c1-12).sock
pidfile=$dir/mysqld.pid

find_tool() { for t in "$@"; do command -v "$t" >/dev/null 2>&1 && { echo "$t"; return; }; done
              [ -x /usr/sbin/mariadbd ] && { echo /usr/sbin/mariadbd; return; }; return 1; }
client=$(find_tool mariadb mysql)

alive() { "$client" --no-defaults --connect-timeout=2 --socket="$sock" -uroot -e 'select 1' >/dev/null 2>&1; }

case $cmd in
start)
  if [ -f "$dir/port" ] && alive; then exit 0; fi
  server=$(find_tool mariadbd mysqld)
  if [ ! -d "$dir/data/mysql" ]; then
    rm -rf "$dir/data"
    mkdir -p "$dir/tmp"
    mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --user="$(id -un)" \
      --auth-root-authentication-method=normal >"$dir/install.log" 2>&1 ||
      { echo "testdb: setting up the data folder failed:" >&2; tail -30 "$dir/install.log" >&2; exit 1; }
  fi
  port=${TESTDB_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
  # Temporary tables in a folder of the server's own (the set-up above too): a server that
  # starts removes every "#sql" file of its temporary folder, so servers sharing /tmp (the
  # tests start several, and restart them) would take each other's away mid-statement.
  mkdir -p "$dir/tmp"
  "$server" --no-defaults --datadir="$dir/data" --socket="$sock" --port="$port" \
    --tmpdir="$dir/tmp" --bind-address=127.0.0.1 --user="$(id -un)" --skip-log-bin --pid-file="$pidfile" \
    --character-set-server=utf8mb4 --innodb-buffer-pool-size=128M \
    --innodb-flush-log-at-trx-commit=0 --log-error="$dir/error.log" >/dev/null 2>&1 &
  for _ in $(seq 1 600); do # a first start creates its files: up to about two minutes
    alive && break
    sleep 0.2
  done
  alive || { echo "testdb: the server did not start; see $dir/error.log" >&2; tail -20 "$dir/error.log" >&2; exit 1; }
  "$client" --no-defaults --socket="$sock" -uroot -e \
    "CREATE USER IF NOT EXISTS 'test'@'%' IDENTIFIED BY 'test';
     CREATE USER IF NOT EXISTS 'test'@'localhost' IDENTIFIED BY 'test';
     GRANT ALL ON *.* TO 'test'@'%' WITH GRANT OPTION;
     GRANT ALL ON *.* TO 'test'@'localhost' WITH GRANT OPTION;"
  echo "$sock" >"$dir/socket"
  echo "$port" >"$dir/port"
  ;;
stop)
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$dir/port"
  ;;
restart)
  [ -f "$dir/port" ] || { echo "testdb: no server runs in $dir" >&2; exit 1; }
  port=$(cat "$dir/port")
  "$0" stop "$dir"
  TESTDB_PORT=$port "$0" start "$dir"
  ;;
*) echo "usage: $0 start|stop|restart DIR" >&2; exit 2 ;;
esac
