#!/usr/bin/env bash
# A tree configured before config/prod.json existed takes the file up at its next build, and
# builds with it (not the "no server settings" app). Runs cmake and ninja on a copy of the
# settings script in a throw-away project.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake" "$work/config"
cp "$src/cmake/settings.cmake" "$src/cmake/build_settings.h.in" "$work/cmake/"
cat > "$work/CMakeLists.txt" <<'CML'
cmake_minimum_required(VERSION 3.21)
project(settings_default NONE)
include(cmake/settings.cmake)
CML
cmake -S "$work" -B "$work/build" -G Ninja > /dev/null
if grep -q 'kBaseUrl = "http' "$work/build/generated/build_settings.h"; then
  echo "FAIL: settings found before any settings file existed"; exit 1
fi
printf '{"baseUrl": "https://api.example.org", "publishableKey": "sb_publishable_x"}\n' \
  > "$work/config/prod.json"
ninja -C "$work/build" > /dev/null
if ! grep -q 'kBaseUrl = "https://api.example.org"' "$work/build/generated/build_settings.h"; then
  echo "FAIL: config/prod.json written after the first configure was not taken up"; exit 1
fi
echo "PASS"
