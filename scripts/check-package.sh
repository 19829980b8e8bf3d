#!/usr/bin/env bash
# Installs the packages of build-package/ (scripts/package.sh) on this machine and checks them
# as an administrator and a new user meet them: the desktop entries and the metainfo
# validate, every program answers --help, --version and an unknown option, man finds every
# page, and a new user in the group prehledy lays a site folder out and delivers a web run's
# PDF into it over the demo database; dpkg --verify finds no changed file afterwards. At the
# end the packages are purged (KEEP_INSTALLED=1 keeps them) and the user is removed. Needs
# root. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: run it as root" >&2
  exit 2
fi
shopt -s nullglob
debs=("$root"/build-package/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "check-package: no packages in build-package/ (run scripts/package.sh)" >&2
  exit 2
fi
packages=(prehledy prehledy-common tdranel firmlook)
user=prehledy-check
outsider=prehledy-check-out
work=$(mktemp -d /tmp/prehledy-check.XXXXXX)
chmod 755 "$work"
cleanup() {
  scripts/testdb.sh stop "$work/db" >/dev/null 2>&1 || true
  for u in "$user" "$outsider"; do
    if id "$u" >/dev/null 2>&1; then userdel -r "$u" 2>/dev/null || true; fi
  done
  if [ "${KEEP_INSTALLED:-0}" != 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
    if getent group prehledy >/dev/null; then delgroup --quiet prehledy || true; fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
ok() { echo "check-package: ok: $*"; }

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]}" >/dev/null
ok "apt-get install ${debs[*]##*/}"

desktop-file-validate /usr/share/applications/cz.prehledy.*.desktop || fail desktop-file-validate
ok desktop-file-validate
appstreamcli validate --no-net /usr/share/metainfo/cz.prehledy.*.metainfo.xml || fail appstreamcli
ok "appstreamcli validate --no-net"
for page in prehledy Tdranel tdranel firmlook; do
  man -w "$page" >/dev/null || fail "man -w $page"
done
ok "man -w prehledy Tdranel tdranel firmlook"

# No display, no server, no settings of the caller. Every program is tried; the problems are
# reported together at the end.
problems=()
for program in prehledy Tdranel tdranel firmlook; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >"$work/out" 2>&1 ||
    problems+=("$program --help: exit code $?")
  [ -s "$work/out" ] || problems+=("$program --help prints no usage")
  version=$(env -u DISPLAY "$program" --version 2>&1) || problems+=("$program --version: exit code")
  [[ $version =~ \ [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || problems+=("$program --version: $version")
  status=0
  env -u DISPLAY "$program" --no-such-option >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || problems+=("$program --no-such-option: exit code $status")
  [ -s "$work/err" ] || problems+=("$program --no-such-option: no usage line on stderr")
done
if [ ${#problems[@]} -eq 0 ]; then
  ok "--help, --version and an unknown option (exit code 2) of every program"
else
  printf 'check-package: problem: %s\n' "${problems[@]}" >&2
fi

# The demo database on a private server.
scripts/testdb.sh start "$work/db" >/dev/null
port=$(cat "$work/db/port")
demo/load.sh 127.0.0.1 "$port" test test >/dev/null

# A new user of the suite.
useradd --create-home --groups prehledy --shell /bin/bash "$user"
as_user() { su - "$user" -c "$1"; }
as_user 'prehledy --init-site "$HOME/site"' >"$work/init" || fail "--init-site: $(cat "$work/init")"
grep -q "PREHLEDY_SITE=" "$work/init" || fail "--init-site says nothing of PREHLEDY_SITE"
ok "prehledy --init-site as $user"
# Only what the site changes: the directory server of the demo.
printf '[Directory]\r\nHost=127.0.0.1\r\nPort=%s\r\nUser=test\r\nPassword=test\r\n' "$port" |
  as_user 'cat >"$HOME/site/prehledy.INI"'
as_user 'cd /tmp && PREHLEDY_SITE="$HOME/site" prehledy /php=pdf /ico=12345678 /id=1 /idfile=demo' ||
  fail "the web run as $user"
pdf=$(eval echo "~$user")/site/demo.pdf
[ -s "$pdf" ] || fail "no $pdf"
pdftotext "$pdf" - | grep -q . || fail "$pdf holds no text"
ok "a web run with PREHLEDY_SITE delivered $pdf"

# A user outside the group is told that the settings cannot be read.
useradd --create-home --shell /bin/bash "$outsider"
status=0
su - "$outsider" -c 'mkdir site && PREHLEDY_SITE=$HOME/site prehledy /php=pdf /ico=12345678 /id=1 /idfile=demo' \
  >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q "/etc/prehledy/prehledy.INI nelze přečíst" "$work/out" ||
  fail "a user outside the group prehledy (exit code $status): $(cat "$work/out")"
ok "a user outside the group is told /etc/prehledy/prehledy.INI cannot be read"

changed=$(dpkg --verify "${packages[@]}" || true)
[ -z "$changed" ] || fail "dpkg --verify: $changed"
ok "dpkg --verify: no changed file"
stat -c '%A %U:%G %n' /etc/prehledy/*
[ ${#problems[@]} -eq 0 ] || fail "the command lines above"
echo "check-package: passed"
