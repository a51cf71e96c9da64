#!/usr/bin/env bash
# Installs what is missing, builds Quarvel with its tests and peers, and runs
# every test. Peers that tests need (Modbus servers, serial-line pairs, HTTP)
# are started by the tests themselves on loopback ports and temporary folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" test
export BUILD_DIR="${BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DQUARVEL_BUILD_TESTS=ON
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 600
bash "$root/scripts/bench-smoke.sh"
