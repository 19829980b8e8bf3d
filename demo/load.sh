#!/usr/bin/env bash
# Loads the demo databases into a MariaDB/MySQL server.
#
#   demo/load.sh HOST PORT USER PASSWORD [COMPANY_DB [DIRECTORY_DB]]
#
# COMPANY_DB (default demo_firma): the report catalogue def_prehledy with the sample reports,
# the host tables historiem and dealertopc, and sample business data (invoices, stores,
# centres, customers). DIRECTORY_DB (default tanvik): the web-mode directory, table firmy
# whose row for the company number 12345678 points at COMPANY_DB on HOST:PORT with USER and
# PASSWORD. Both databases are dropped and created anew.
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 HOST PORT USER PASSWORD [COMPANY_DB [DIRECTORY_DB]]" >&2; exit 2; }
host=$1 port=$2 user=$3 password=$4
company=${5:-demo_firma}
directory=${6:-tanvik}
here=$(cd "$(dirname "$0")" && pwd)

for name in "$company" "$directory"; do
  [[ $name =~ ^[A-Za-z0-9_]+$ ]] || { echo "load.sh: invalid database name: $name" >&2; exit 2; }
done
[[ $port =~ ^[0-9]+$ ]] || { echo "load.sh: invalid port: $port" >&2; exit 2; }

client=$(command -v mariadb || command -v mysql) || { echo "load.sh: no mariadb or mysql client" >&2; exit 1; }

# The password goes to the client in an option file, not on its command line.
cnf=$(mktemp)
trap 'rm -f "$cnf"' EXIT
chmod 600 "$cnf"
option() { local v=${1//\\/\\\\}; printf '"%s"' "${v//\"/\\\"}"; }
{
  echo "[client]"
  echo "host=$(option "$host")"
  echo "port=$port"
  echo "user=$(option "$user")"
  echo "password=$(option "$password")"
} >"$cnf"

sql() { "$client" --defaults-file="$cnf" --default-character-set=utf8mb4 "$@"; }
# A text as the inside of a single-quoted SQL literal.
literal() { local v=${1//\\/\\\\}; printf '%s' "${v//\'/\\\'}"; }
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

sql -e "DROP DATABASE IF EXISTS \`$company\`; CREATE DATABASE \`$company\` DEFAULT CHARACTER SET cp1250;
        DROP DATABASE IF EXISTS \`$directory\`; CREATE DATABASE \`$directory\` DEFAULT CHARACTER SET cp1250;"

for f in schema.sql data.sql reports.sql; do
  sql "$company" <"$here/$f"
done

# Templates and attachments: table, column, key column, key value, file.
blobs=(
  "def_prehledy sesta id 2 templates/faktury.fr3"
  "def_prehledy sesta id 8 templates/faktury.fr3"
  "def_prehledy sesta id 7 templates/uhrady_editace.fr3"
  "def_prehledy sesta_graf id 4 templates/graf_strediska.fr3"
  "faktury pdf id 3 attachments/faktura_3_pdf.pdf"
  "faktury pdf id 10 attachments/faktura_10_pdf.pdf"
  "faktury pdf2 id 10 attachments/faktura_10_pdf2.pdf"
  "faktury pdf id 25 attachments/faktura_25_pdf.pdf"
  "faktury pdf2 id 40 attachments/faktura_40_pdf2.pdf"
)
for b in "${blobs[@]}"; do
  read -r table column key value file <<<"$b"
  echo "UPDATE $table SET $column = X'$(hex "$here/$file")' WHERE $key = $value;"
done | sql "$company"

sql "$directory" <<SQL
CREATE TABLE firmy (
  \`ico\` char(8) NOT NULL,
  \`nazev\` varchar(60) NOT NULL DEFAULT '',
  \`host\` varchar(60) NOT NULL DEFAULT '',
  \`user\` varchar(30) NOT NULL DEFAULT '',
  \`pass\` varchar(60) NOT NULL DEFAULT '',
  \`database\` varchar(60) NOT NULL DEFAULT '',
  \`port\` varchar(6) NOT NULL DEFAULT '',
  PRIMARY KEY (\`ico\`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;
INSERT INTO firmy (ico, nazev, host, user, pass, \`database\`, port) VALUES
  ('12345678', 'Demo Obchod s.r.o.', '$(literal "$host")', '$(literal "$user")', '$(literal "$password")',
   '$company', '$port');
SQL

. "$here/dranel.sh" # the forwarding database of Tdranel
echo "demo: loaded $company and $directory on $host:$port"
