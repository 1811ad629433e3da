#!/usr/bin/env bash
# Screenshots under Xvfb (not a test; nothing is committed).
#   tests/app/screenshot.sh [build dir] [out.png] [level] [hover-index]
#       the navigation bar and page stack
#   tests/app/screenshot.sh pages [build dir] [out dir] [WIDTHxHEIGHT|min] [new|old] [normal|dual|FLAG,...]
#       every page of the program after "Read all" against the simulated demo bike, and the update
#       page after a demo update (tests/app/pages_screenshot.cpp); the last argument chooses the hidden
#       options: "dual" (dual control and battery) or flag numbers of quve.pri ("6": "Dual BMS" alone)
set -euo pipefail
if [ "${1:-}" = pages ]; then
  build=${2:-build}
  out=${3:-/tmp/torvane-pages}
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/app/pages_screenshot" "$out" \
    "${4:-1600x1000}" "${5:-new}" "${6:-normal}"
  exit
fi
build=${1:-build}
out=${2:-/tmp/torvane-navigation.png}
level=${3:-0}
hover=${4:--1}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x800x24" "$build/tests/app/nav_screenshot" "$out" "$level" "$hover"
