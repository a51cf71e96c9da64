#!/usr/bin/env bash
# Installs what is missing, builds Quarvel in build-app/ and starts it.
# The data folder is build-app/data unless QUARVEL_DATA names another; the
# settings file build-app/app/quarvel.ini remembers it and wins from then on
# (see the README). Without a display the program runs on a virtual one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build
app_build="${BUILD_DIR:-$root/build-app}"
BUILD_DIR="$app_build" "$root/scripts/build.sh" -DQUARVEL_BUILD_TESTS=OFF
app="$app_build/app/quarvel"
data="${QUARVEL_DATA:-$app_build/data}"
mkdir -p "$data"
cd "$data"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$app" "$@"
fi

"$root/scripts/deps.sh" display >/dev/null
# Xvfb picks a free display number and writes it once it is ready. It runs in
# a session of its own, out of the terminal's foreground process group, so a
# Ctrl+C reaches the program alone, which then closes as its Exit menu does
# while its display is still there; the display stops after it.
exec 3< <(exec setsid Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display_no <&3
export DISPLAY=":$display_no"
# Nobody sees that display: what the start-up finds goes to the log, not into
# a box that would wait there unseen.
export QUARVEL_UNATTENDED=1
"$app" "$@" &
app_pid=$!
# Ctrl+C, a TERM to this script or the hang-up of its terminal (closed, or
# its session ended) close the program as its Exit menu does: the signal is
# passed on to the program (a Ctrl+C or a hang-up in the terminal also reaches
# it directly; it closes once), and the display stops after it.
trap 'kill -TERM "$app_pid" 2>/dev/null || true' INT TERM HUP
cat <<TEXT
No display found: Quarvel runs on the virtual display $DISPLAY (Xvfb), so no
window appears here.
  Stop it:    press Ctrl+C here, or run: kill $app_pid
              (the program saves its settings and logs its end, then Xvfb stops)
  See it:     DISPLAY=$DISPLAY import -window root quarvel.png
              (import comes with imagemagick)
  Its log:    $data/Log_program/
TEXT
set +e
while :; do
  wait "$app_pid"
  rc=$?
  kill -0 "$app_pid" 2>/dev/null || break # a signal ended the wait, not the program
done
kill "$xvfb_pid" 2>/dev/null || true
exit "$rc"
