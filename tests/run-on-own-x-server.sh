#!/usr/bin/env bash
# Runs a test program on an X server of its own, so that the windows of tests running beside it can
# neither take its focus nor its activation. The server picks a free display number itself (-displayfd),
# so two of these starting at once never collide. XVFB_SCREENS overrides the screen layout.
set -u
screens=${XVFB_SCREENS:--screen 0 1920x1080x24}
dir=$(mktemp -d /tmp/varnolt-xserver.XXXXXX)
# shellcheck disable=SC2086
Xvfb -displayfd 5 -nolisten tcp $screens 5>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xpid" 2>/dev/null; then break; fi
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
