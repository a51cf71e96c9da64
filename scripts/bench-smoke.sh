#!/usr/bin/env bash
# Runs each benchmark once, briefly, so they keep building and running. It
# builds nothing: it uses the benchmarks of an existing build ($BUILD_DIR,
# default ./build). No figure is asserted here; a benchmark that cannot run
# fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${BUILD_DIR:-$root/build}/bench"

run() {
  echo "== $*"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a "$@"
  else
    "$@"
  fi
}

run "$bench/bench_blockread" --reads 200 --round 50
run "$bench/bench_idle" --seconds 2 --settle 4
run "$bench/bench_chartredraw" --redraws 50 --warmup 10
run "$bench/bench_paste" --runs 1
run "$bench/bench_zeroidlate" --seconds 3 --rounds 1 --tick-ms 100
run "$bench/bench_recorderrows" --seconds 3 --rounds 1
if [ -x "$bench/bench_linkclick" ]; then
  run "$bench/bench_linkclick" --runs 1
fi
if [ -x "$bench/bench_startup" ]; then
  run "$bench/bench_startup" --runs 2
fi
# The replica needs a MariaDB server of its own: a machine without one, or too
# slow to start it, says what it could not measure and the script goes on.
run "$bench/bench_replica" --sizes 50,200 || echo "== bench_replica: not measured (status $?)"
