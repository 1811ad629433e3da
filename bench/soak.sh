#!/usr/bin/env bash
# The soak run, not a test: the program against the simulator with drop, duplicate, corrupt and
# jitter knobs on, for MINUTES (default 10); prints frames handled, resident memory at the start,
# after the first minute and at the end, and every warning. Fails when memory grew more than
# GROWTH_MB (default 16) past the first minute's peak.
#   bench/soak.sh [MINUTES] [GROWTH_MB]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
growth=${2:-16}
./tools/setup.sh
./tools/build.sh
cmake --build build --target torvane_soak
mkdir -p build/soak
exec build/bench/torvane_soak --seconds "$((minutes * 60))" --check-growth "$growth" \
  --sample-file "build/soak/samples-$(date +%Y%m%d-%H%M%S).txt"
