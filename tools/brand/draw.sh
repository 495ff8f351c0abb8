#!/usr/bin/env bash
# Redraws app/assets/brand/icon.png, banner.png and their @2x forms from draw_brand.cpp.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S tools/brand -B build/brand -G Ninja >/dev/null
cmake --build build/brand >/dev/null
QT_QPA_PLATFORM=offscreen build/brand/draw-brand app/assets/brand
