# Sourced by load.sh: the forwarding database of Tdranel (dranel.sql), in the database named
# by DEMO_DRANEL_DB (default "dranel", the database that Tdranel's dranel.ini names). It is
# dropped and created anew. Uses load.sh's sql function and folder.
dranel=${DEMO_DRANEL_DB:-dranel}
[[ $dranel =~ ^[A-Za-z0-9_]+$ ]] || { echo "load.sh: invalid database name: $dranel" >&2; exit 2; }
sql -e "DROP DATABASE IF EXISTS \`$dranel\`; CREATE DATABASE \`$dranel\` DEFAULT CHARACTER SET cp1250;"
sql "$dranel" <"$here/dranel.sql"
echo "demo: loaded $dranel on $host:$port"
