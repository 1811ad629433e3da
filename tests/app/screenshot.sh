#!/usr/bin/env bash
# Screenshot of the navigation bar and page stack under Xvfb (not a test; nothing is committed).
#   tests/app/screenshot.sh [build dir] [out.png] [level] [hover-index]
set -euo pipefail
build=${1:-build}
out=${2:-/tmp/torvane-navigation.png}
level=${3:-0}
hover=${4:--1}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x800x24" "$build/tests/app/nav_screenshot" "$out" "$level" "$hover"
