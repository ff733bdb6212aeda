#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmor Devis need.
# Installs only what is missing; says nothing when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtquick-pdf qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qtcore qml6-module-qt-labs-folderlistmodel
  qml6-module-qtqml qml6-module-qttest
  qt6-translations-l10n qt6-qpa-plugins
  qcoro-qt6-dev libqt6sql6-sqlite libsqlite3-dev libquazip1-qt6-dev
  qt6-pdf-dev qt6-httpserver-dev fonts-dejavu-core
  libqt6sql6-psql libpq-dev qtkeychain-qt6-dev postgresql-15
  fonts-liberation2 ccache lld qt6-image-formats-plugins
  xvfb xauth poppler-utils qpdf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with apt-get) first." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
