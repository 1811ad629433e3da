#!/usr/bin/env bash
# Builds and runs the benchmarks. Figures only; nothing here asserts a time.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$b" in *.cpp|*.o) continue;; esac
  echo "== $b"
  "$b" "$@"
done
