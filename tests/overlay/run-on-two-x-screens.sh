#!/usr/bin/env bash
# Runs a test program on an X server of its own with two X screens, as a machine with one X screen per
# monitor has them: screen 0 is 1920 x 1080, screen 1 is 1280 x 720.
XVFB_SCREENS="-screen 0 1920x1080x24 -screen 1 1280x720x24" exec "$(dirname "$0")/../run-on-own-x-server.sh" "$@"
