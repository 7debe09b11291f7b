#!/usr/bin/env bash
# Runs a test program with openbox managing the windows of its X server (DISPLAY) and stops openbox after
# it. The program itself waits until the window manager has announced itself.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$rc"
