#!/usr/bin/env bash
# Tries the README's two commands the way a new user meets them: builds a clean Debian 12 root
# with debootstrap, clones this repository (its committed HEAD) into it and runs
# scripts/demo.sh and scripts/test.sh there as root. Needs root and the Debian archive; takes
# a while (the whole build runs without ccache). Not part of the tests. What the commands
# print goes into ROOT.log; the steps and their times are shown.
#   scripts/check-fresh.sh [ROOT]    ROOT: the folder of the new root (default: a new folder
#                                    in /var/tmp, removed at the end unless KEEP_ROOT=1)
#   DEBIAN_MIRROR=URL                the archive (default http://deb.debian.org/debian)
#   FRESH_CPUS=N                     cores the build and the tests may use (default 4)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh: run it as root (debootstrap and chroot)" >&2
  exit 2
fi
"$repo/scripts/setup.sh" --fresh
root=${1:-$(mktemp -d /var/tmp/prehledy-fresh.XXXXXX)}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
cpus=${FRESH_CPUS:-4}
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  if [ -z "${1:-}" ] && [ "${KEEP_ROOT:-0}" != 1 ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
step() { echo "check-fresh: $(date -u +%T) $*"; }
start=$(date +%s)

step "debootstrap bookworm into $root"
log=${root%/}.log
: >"$log"
debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1 || {
  echo "check-fresh: debootstrap failed (the archive $mirror cannot be reached?), see $log" >&2
  tail -5 "$log" >&2
  exit 1
}
# A folder from mktemp is closed to everybody else; the root of a real system is not (the tests
# run programs as the user nobody, who must reach /usr/lib).
chmod 755 "$root"
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
# What the installer of a machine writes and debootstrap does not.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
  "$(hostname)" >"$root/etc/hosts"
step "clone $(git -C "$repo" rev-parse --short HEAD)"
git clone --quiet "$repo" "$root/root/prehledy"

# The README's commands, as written there, on at most $cpus cores.
run() {
  local t0=$(date +%s)
  step "$1"
  if ! chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 taskset -c "0-$((cpus - 1))" bash -c "cd /root/prehledy && $1" >>"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "check-fresh: FAILED: $1 (after $(($(date +%s) - t0)) s), see $log" >&2
    exit 1
  fi
  step "$1: $(($(date +%s) - t0)) s"
}
run scripts/demo.sh
run scripts/test.sh
step "passed in $(($(date +%s) - start)) s"
