#!/usr/bin/env bash
# Installs what is missing, builds Quarvel and starts it. The data folder is
# the current directory, as for the installed program; QUARVEL_DATA overrides it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build
app_build="${BUILD_DIR:-$root/build-app}"
BUILD_DIR="$app_build" "$root/scripts/build.sh" -DQUARVEL_BUILD_TESTS=OFF
data="${QUARVEL_DATA:-$PWD}"
mkdir -p "$data"
cd "$data"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under Xvfb."
  "$root/scripts/deps.sh" test >/dev/null
  exec xvfb-run -a "$app_build/app/quarvel" "$@"
fi
exec "$app_build/app/quarvel" "$@"
