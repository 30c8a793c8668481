#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config ccache lld
  binutils
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  libarchive-dev zlib1g-dev libjpeg62-turbo-dev libssl-dev libquickfix-dev
  libfiu-dev fiu-utils
  libsqlite3-dev sqlite3
  clang libclang-rt-14-dev
  fonts-wqy-microhei fonts-arphic-uming qt6-translations-l10n
  netbase tzdata
  poppler-utils
  xdg-utils
  xvfb xauth
  alsa-utils
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
