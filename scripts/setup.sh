#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Does nothing when every package is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n
  libsqlite3-dev libgsf-1-dev
  postgresql postgresql-client libqt6sql6-psql libpq-dev
  qt6-charts-dev libqt6opengl6-dev
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-microhei fonts-hanazono
  adwaita-icon-theme
  python3 python3-xlrd poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
