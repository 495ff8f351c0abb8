#!/bin/sh
# Sets up the tests' Wine prefix once (wineboot is slow); later runs find it ready.
set -eu
: "${WINEPREFIX:?}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
# Returns once the prefix's server has written everything out.
wineserver -w
test -f "$WINEPREFIX/system.reg"
