#!/usr/bin/env bash
# Copy of the shared benchmark data set generator; keep it the same as the one the team agreed on.
# Deterministic benchmark data set: table `bench_rows` (cp1250) with N rows.
#
#   dataset.sh HOST PORT USER PASSWORD DATABASE ROWS
#   e.g. dataset.sh 127.0.0.1 33061 root root bench 100000
#
# Creates DATABASE if missing, then (re)creates bench_rows with ROWS rows in one
# INSERT ... SELECT (MariaDB's SEQUENCE engine table seq_1_to_N; a cross join of
# digits where that engine is missing, e.g. on MySQL). Same ROWS -> same bytes.
# The table comment records the generator version and ROWS; a table that already
# matches is kept (FORCE=1 rebuilds it). ENGINE=... picks the storage engine
# (default InnoDB).
#
# Columns: id int PK, datum date, odberatel varchar(60) (Czech names with
# diacritics, commas, '&' and double quotes), castka decimal(12,2) (some
# negative), pocet int, poznamka varchar(80) (NULL in every 13th row).
set -euo pipefail

if [ $# -ne 6 ]; then
  echo "usage: $0 HOST PORT USER PASSWORD DATABASE ROWS" >&2
  exit 2
fi
host=$1 port=$2 user=$3 pass=$4 db=$5 rows=$6
case $rows in ''|*[!0-9]*) echo "ROWS must be a positive integer" >&2; exit 2;; esac
[ "$rows" -ge 1 ] || { echo "ROWS must be >= 1" >&2; exit 2; }
case $db in *[!A-Za-z0-9_]*) echo "DATABASE: letters, digits and _ only" >&2; exit 2;; esac
engine=${ENGINE:-InnoDB}
version=v1
tag="bench_rows $version rows=$rows engine=$engine"

sql() { mariadb -h"$host" -P"$port" -u"$user" -p"$pass" --default-character-set=utf8mb4 -N -B "$@"; }

sql -e "CREATE DATABASE IF NOT EXISTS \`$db\`"

if [ "${FORCE:-0}" != 1 ]; then
  have=$(sql "$db" -e "SELECT table_comment FROM information_schema.tables
                        WHERE table_schema = DATABASE() AND table_name = 'bench_rows'")
  if [ "$have" = "$tag" ] && [ "$(sql "$db" -e "SELECT COUNT(*) FROM bench_rows")" = "$rows" ]; then
    echo "bench_rows already has $rows rows ($version, $engine)"
    exit 0
  fi
fi

has_seq=$(sql -e "SELECT COUNT(*) FROM information_schema.engines
                  WHERE engine = 'SEQUENCE' AND support IN ('YES', 'DEFAULT')")
if [ "$has_seq" = 1 ]; then
  source_rows="SELECT CAST(seq AS SIGNED) AS n FROM seq_1_to_$rows"
else
  # 0..10^k-1 from k cross-joined digit lists, enough for ROWS
  k=${#rows}
  from="(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
         UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)"
  expr="d0.d" joins="$from d0"
  for ((i = 1; i < k; i++)); do
    expr="$expr + 1$(printf '%0*d' "$i" 0) * d$i.d"
    joins="$joins CROSS JOIN $from d$i"
  done
  source_rows="SELECT n FROM (SELECT $expr + 1 AS n FROM $joins) t WHERE n <= $rows"
fi

# 23 surnames x 7 legal forms = 161 distinct customers; 11 notes plus NULL.
sql "$db" <<SQL
SET SESSION sql_mode = 'STRICT_ALL_TABLES';
DROP TABLE IF EXISTS bench_rows;
CREATE TABLE bench_rows (
  id        int NOT NULL PRIMARY KEY,
  datum     date NOT NULL,
  odberatel varchar(60) NOT NULL,
  castka    decimal(12,2) NOT NULL,
  pocet     int NOT NULL,
  poznamka  varchar(80) NULL
) ENGINE=$engine DEFAULT CHARSET=cp1250;
INSERT INTO bench_rows (id, datum, odberatel, castka, pocet, poznamka)
SELECT n,
       DATE '2019-01-01' + INTERVAL ((n * 13) % 2190) DAY,
       CONCAT(ELT(1 + n % 23, 'Šťastný', 'Žluťoučký', 'Dvořák', 'Čermáková', 'Řezníček',
                  'Hrušková', 'Kovář', 'Bílý', 'Ďurovič', 'Novotný', 'Pospíšil', 'Růžička',
                  'Hořejší', 'Čížek', 'Brázda', 'Kůrka', 'Šafránek', 'Těšínský', 'Úlehla',
                  'Ňachová', 'Zelený', 'Veselá', 'Procházka'),
              ELT(1 + n % 7, ' a syn, s.r.o.', ' s.r.o.', ' a.s.', ' & spol., v.o.s.',
                  ' – stavby a opravy s.r.o.', ' "Pekárna U Hrušků"', ', účetní kancelář')),
       ((n * 7919) % 2000000 - 100000) / 100,
       (n * 37) % 500 + 1,
       IF(n % 13 = 0, NULL,
          CONCAT('Dodávka č. ', n, ' – ',
                 ELT(1 + n % 11, 'splatnost 14 dní', 'zboží převzato bez výhrad',
                     'záloha uhrazena', 'reklamace vyřízena', 'dobropis k faktuře',
                     'přeprava: Brno – Ostrava', 'skladem v Ústí nad Labem', 'sleva 5 %',
                     'doprava zdarma', 'Účtováno v Kč; DPH 21 %', 'bez poznámky')))
FROM ($source_rows) s;
SQL

# mark the table as complete only after the rows are in

got=$(sql "$db" -e "SELECT COUNT(*) FROM bench_rows")
[ "$got" = "$rows" ] || { echo "expected $rows rows, got $got" >&2; exit 1; }
sql "$db" -e "ALTER TABLE bench_rows COMMENT = '$tag'"
echo "bench_rows: $rows rows ($version, $engine, cp1250)"
