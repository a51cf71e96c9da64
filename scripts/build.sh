#!/usr/bin/env bash
# Configures and builds Quarvel in ./build (BUILD_DIR overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
