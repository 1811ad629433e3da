#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (Debug, so Qt's own bounds assertions are on too; no benchmarks) and runs it. Any sanitizer report
# fails the test it came from. Extra arguments go to ctest (e.g. -R tst_resolve).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
export CCACHE_BASEDIR="$PWD"
if [ ! -f build-asan/build.ninja ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # -O1: the sanitized tests run at a useful speed, and the build is barely slower than -O0.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DTORVANE_SANITIZE=ON -DTORVANE_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build build-asan

# halt_on_error: an undefined-behaviour report stops the test instead of scrolling past.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600 "$@"
