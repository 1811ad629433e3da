#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
./tools/build.sh

program=build/app/torvane
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$program"
fi
exec "$program"
