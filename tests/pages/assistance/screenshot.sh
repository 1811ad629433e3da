#!/usr/bin/env bash
# Screenshot of the assist-curve editor under Xvfb (not a test; nothing is committed).
#   tests/pages/assistance/screenshot.sh [build dir] [out.png]
set -euo pipefail
build=${1:-build}
out=${2:-/tmp/torvane-assist-editor.png}
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x800x24" "$build/tests/pages/assistance/editor_screenshot" "$out"
echo "$out"
