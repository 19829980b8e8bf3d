#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run (the tests also
# start pdftotext, pdftoppm, pdfinfo, pdffonts, qpdf, unzip, Xvfb and python3 with openpyxl
# and pyftpdlib). --package adds what scripts/package.sh needs (debhelper, lintian and the
# validators of the desktop entries and the metainfo); --fresh what scripts/check-fresh.sh
# needs (debootstrap). Idempotent: packages already present are not fetched again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libmariadb-dev mariadb-server mariadb-client
  libxlsxwriter-dev libqpdf-dev qpdf libcurl4-openssl-dev libzint-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libharfbuzz-dev libfontconfig-dev zlib1g-dev icc-profiles-free
  poppler-utils fonts-liberation2 fonts-dejavu fonts-urw-base35 fontconfig
  fonts-wine fonts-crosextra-carlito fonts-crosextra-caladea fonts-wqy-zenhei
  python3 python3-openpyxl python3-pyftpdlib python3-xlib openssl xdg-utils xvfb
  qt6-translations-l10n unzip
)
for option in "$@"; do
  case "$option" in
    --package) packages+=(debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream man-db) ;;
    --fresh) packages+=(debootstrap git) ;;
    *) echo "setup: unknown option $option (--package, --fresh)" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
