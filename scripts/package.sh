#!/usr/bin/env bash
# Builds the Debian packages of the suite (prehledy, tdranel, firmlook, prehledy-common) from
# a clean Release build of the files git knows (committed or not) and checks them with
# lintian. The packages and the build log end up in build-package/.
#   scripts/package.sh            then: apt-get install ./build-package/*.deb
#   PACKAGE_JOBS=N                parallel build jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
out=$PWD/build-package
rm -rf "$out"
mkdir -p "$out/src"
# A clean copy: no build folder, no file git does not know.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do if [ -f "$file" ]; then printf '%s\0' "$file"; fi; done |
  tar --null -T - -cf - | tar -xf - -C "$out/src"
echo "package: building in $out/src (log: $out/build.log)"
start=$(date +%s)
(
  cd "$out/src"
  # dpkg-buildpackage writes the packages into the folder above the sources.
  DEB_BUILD_OPTIONS="parallel=${PACKAGE_JOBS:-4} noddebs" \
    CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} \
    dpkg-buildpackage -b -us -uc
) >"$out/build.log" 2>&1 || {
  tail -30 "$out/build.log" >&2
  echo "package: the build failed, see $out/build.log" >&2
  exit 1
}
rm -rf "$out/src"
echo "package: built in $(($(date +%s) - start)) s"
ls -l "$out"/*.deb
# Errors fail the script; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$out"/*.changes
echo "package: done; install with: apt-get install $out/*.deb"
