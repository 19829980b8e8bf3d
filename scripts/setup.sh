#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libmariadb-dev mariadb-server mariadb-client
  libxlsxwriter-dev libqpdf-dev qpdf libcurl4-openssl-dev libzint-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libharfbuzz-dev icc-profiles-free
  poppler-utils fonts-liberation2 fonts-dejavu fonts-urw-base35 fontconfig
  fonts-wine fonts-crosextra-carlito fonts-crosextra-caladea fonts-wqy-zenhei
  python3 python3-openpyxl python3-pyftpdlib python3-xlib openssl xdg-utils xvfb
  qt6-translations-l10n
)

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
