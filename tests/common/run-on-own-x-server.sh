#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb), so that what it puts on the screen, and a
# compositing manager it starts there, meet no other test's windows, and no window of a test running
# beside it takes its keyboard focus or activation.
#   run-on-own-x-server.sh [--two-screens] PROGRAM [ARGS...]
# One X screen of 1920 x 1080; with --two-screens also X screen 1 of 1280 x 720, as a machine with one X
# screen per monitor has them. The server picks a free display number itself (-displayfd), so servers
# starting at the same time never collide.
set -u
screens="-screen 0 1920x1080x24"
if [ "${1:-}" = "--two-screens" ]; then
  screens="$screens -screen 1 1280x720x24"
  shift
fi
dir=$(mktemp -d /tmp/varnolt-xserver.XXXXXX)
# shellcheck disable=SC2086
Xvfb -displayfd 5 -nolisten tcp $screens 5>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
for _ in $(seq 400); do
  [ -s "$dir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "run-on-own-x-server: the X server did not start" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xpid" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
DISPLAY=:$(tr -d '[:space:]' <"$dir/display") "$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit "$rc"
