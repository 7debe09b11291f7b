#!/usr/bin/env bash
# Runs a test program on an X server of its own, so that the pointer it moves and the windows it maps meet
# no other test's: one 1920 x 1080 screen, or the X screens that --screens names (Xvfb's "-screen N WxHxD"
# arguments). With --window-manager, openbox manages the server's windows while the program runs and is
# stopped after it. A server that fails to start (two servers picked the same free number at once) is tried
# again.
#   run-on-own-display.sh [--screens "-screen 0 ... -screen 1 ..."] [--window-manager] program [args]
set -u
screens="-screen 0 1920x1080x24"
wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --screens) screens=$2; shift 2 ;;
    --window-manager) wm=1; shift ;;
    *) break ;;
  esac
done
for attempt in 1 2 3 4 5; do
  err=$(mktemp)
  xvfb-run -a -s "$screens" bash -c '
    wm=$1; shift
    if [ "$wm" = 1 ]; then
      openbox --sm-disable >/dev/null 2>&1 &
      wm_pid=$!
    fi
    "$@"
    rc=$?
    if [ "$wm" = 1 ]; then
      kill "$wm_pid" 2>/dev/null
      wait "$wm_pid" 2>/dev/null
    fi
    exit $rc
  ' bash "$wm" "$@" 2> >(tee "$err" >&2)
  rc=$?
  wait
  if grep -q "Xvfb failed to start" "$err"; then
    rm -f "$err"
    echo "run-on-own-display: the X server did not start (attempt $attempt), trying again" >&2
    sleep "$attempt"
    continue
  fi
  rm -f "$err"
  exit "$rc"
done
exit 1
