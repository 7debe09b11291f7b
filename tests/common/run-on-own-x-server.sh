#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb), so that what it puts on the screen, and a
# compositing manager it starts there, meet no other test's windows.
#   run-on-own-x-server.sh [--two-screens] PROGRAM [ARGS...]
# One X screen of 1920 x 1080; with --two-screens also X screen 1 of 1280 x 720, as a machine with one X
# screen per monitor has them. A server that fails to start (two servers picked the same free number at
# once) is tried again.
set -u
screens="-screen 0 1920x1080x24"
if [ "${1:-}" = "--two-screens" ]; then
  screens="$screens -screen 1 1280x720x24"
  shift
fi
for attempt in 1 2 3 4 5; do
  err=$(mktemp)
  xvfb-run -a -s "$screens" "$@" 2> >(tee "$err" >&2)
  rc=$?
  wait
  if grep -q "Xvfb failed to start" "$err"; then
    rm -f "$err"
    echo "run-on-own-x-server: the X server did not start (attempt $attempt), trying again" >&2
    sleep "$attempt"
    continue
  fi
  rm -f "$err"
  exit "$rc"
done
exit 1
