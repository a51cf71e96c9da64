#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs that are missing.
#   deps.sh build   - what building and running the program needs
#   deps.sh test    - that, plus the test tools and peers
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev
  libqt6sql6-sqlite libqt6sql6-mysql libgl-dev libqt6opengl6-dev libsqlite3-dev
  libcurl4-openssl-dev
)
test_pkgs=(
  libgtest-dev libgmock-dev googletest
  libmodbus-dev mbpoll socat python3-aiosmtpd openssl
  xvfb xauth
)

wanted=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  wanted+=("${test_pkgs[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
