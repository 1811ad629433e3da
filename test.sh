#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
./tools/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
