#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs that are missing.
#   deps.sh build   - what building and running the program needs
#   deps.sh display - that, plus a virtual display for a machine without one
#   deps.sh test    - what building needs, plus the test tools and peers
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ ccache pkg-config
  # Qt: widgets, network, serial ports, SQL (SQLite for the local database,
  # MySQL/MariaDB for the maker's server), charts (which need the OpenGL
  # headers, only a Recommends of qt6-base-dev), printing.
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libgl-dev libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-mysql
  # SQLite's own API, for the functions the customer list registers.
  libsqlite3-dev
  libcurl4-openssl-dev
  # The windows' designed face "MS Sans Serif" (fonts-wine ships one of the
  # same widths) and Arial's metric twin Liberation Sans.
  fonts-wine fonts-liberation2
  # Printed setups need a proportional face where no Arial is installed.
  fonts-dejavu-core
)
display_pkgs=(
  xvfb
)
test_pkgs=(
  libgtest-dev libgmock-dev googletest
  libmodbus-dev mbpoll socat
  # Mail tests: an SMTP sink and a throw-away certificate.
  python3-aiosmtpd openssl
  # Benchmark smoke run: a virtual display and the X client headers of the start-up benchmark.
  xvfb xauth libxcb1-dev
  # The main window's place tried under a simple window manager on that display.
  openbox
  # Customer-server tests: a private MariaDB server started by the tests.
  mariadb-server mariadb-client
  # Printing tests read the PDFs back as text and pictures.
  poppler-utils
  # The run script's picture of its display, taken as it tells the user.
  imagemagick
  # Time-zone tests build the it_IT and de_DE locales from its sources.
  locales
)

wanted=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  display) wanted+=("${display_pkgs[@]}") ;;
  test) wanted+=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 [build|display|test]" >&2; exit 2 ;;
esac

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
