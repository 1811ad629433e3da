#!/usr/bin/env bash
# Builds and runs the benchmarks. Figures only; nothing here asserts a time.
#
#   bench/run.sh                 all of them
#   bench/run.sh startup window  a choice of: transfer resolve startup window instructions
#
# transfer      bench_transfer: worker CPU per frame, frames per second, the delayed run against the
#               acknowledgement-driven limit and the bare-loop floor
# resolve       bench_resolve (Google Benchmark): the deframer's throughput
# startup       bench_startup: start-up offscreen and under X, median of 7 fresh processes
# window        bench_window under X: memory after Connect, service polling CPU over a minute, event-
#               loop lateness and repaints during polling, Read all, Write all, an auto-learn, a 256 KiB
#               update and the export, each with the time of its job ("result" lines)
# instructions  bench/instructions.sh: instruction counts under callgrind (steady on a busy machine)
#
# Under X means the DISPLAY when there is one, else a private Xvfb (xvfb-run). On a shared machine
# read wall times beside the load average each benchmark prints; CPU times and instruction counts
# are steadier.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh >/dev/null
b=build/bench
chosen=("$@")
[ ${#chosen[@]} -eq 0 ] && chosen=(transfer resolve startup window instructions)

under_x() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
  fi
}

for what in "${chosen[@]}"; do
  echo "== $what ($(cut -d' ' -f1-3 /proc/loadavg) load average, $(nproc) cores)"
  case "$what" in
    transfer) "$b/bench_transfer" ;;
    resolve)
      if [ -x "$b/bench_resolve" ]; then "$b/bench_resolve"; else echo "not built (Google Benchmark missing)"; fi ;;
    startup)
      "$b/bench_startup" --platform offscreen
      under_x "$b/bench_startup" --platform xcb ;;
    window) under_x "$b/bench_window" ;;
    instructions) bench/instructions.sh ;;
    *) echo "unknown benchmark: $what" >&2; exit 2 ;;
  esac
done
