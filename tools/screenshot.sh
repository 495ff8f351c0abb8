#!/usr/bin/env bash
# Runs a program under a virtual X server and grabs the screen to a PNG.
#   tools/screenshot.sh <out.png> <program> [args...]
# SHOT_DELAY (seconds, default 6) is how long to wait before the grab; SHOT_SCREEN (default
# 1280x800) is the virtual screen's size.
set -euo pipefail
out=$1; shift
delay=${SHOT_DELAY:-6}
xvfb-run -a -s "-screen 0 ${SHOT_SCREEN:-1280x800}x24" bash -c '
  "$@" &
  app=$!
  sleep '"$delay"'
  import -window root "'"$out"'"
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
' _ "$@"
echo "$out"
