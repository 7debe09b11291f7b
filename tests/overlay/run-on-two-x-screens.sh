#!/usr/bin/env bash
# Runs a test program on an X server of its own with two X screens, as a machine with one X screen per
# monitor has them: screen 0 is 1920 x 1080, screen 1 is 1280 x 720. A server that fails to start (two
# servers picked the same free number at once) is tried again.
set -u
for attempt in 1 2 3 4 5; do
  err=$(mktemp)
  xvfb-run -a -s "-screen 0 1920x1080x24 -screen 1 1280x720x24" "$@" 2> >(tee "$err" >&2)
  rc=$?
  wait
  if grep -q "Xvfb failed to start" "$err"; then
    rm -f "$err"
    echo "run-on-two-x-screens: the X server did not start (attempt $attempt), trying again" >&2
    sleep "$attempt"
    continue
  fi
  rm -f "$err"
  exit "$rc"
done
exit 1
