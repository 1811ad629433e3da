#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# on) in build-fuzz/ and runs it for SECONDS on one core.
#
#   tools/fuzz.sh TARGET SECONDS [--merge] [-- LIBFUZZER_OPTIONS...]
#   tools/fuzz.sh list
#
# The run starts from the seeds in fuzz/corpus/TARGET and keeps what it finds in
# build-fuzz/corpus/TARGET. --merge afterwards adds to fuzz/corpus/TARGET the few inputs that reach
# code the seeds do not (keep the corpus in the repository small). A crash or a broken invariant
# stops the run; the input is kept as build-fuzz/artifacts/TARGET-crash-*, and
#   build/fuzz/TARGET FILE
# replays it in the ordinary build. Prints the executions and the time they took.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "list" ]; then
  ls fuzz/corpus
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [--merge] [-- LIBFUZZER_OPTIONS...]   (targets: $0 list)" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
merge=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --merge) merge=1; shift ;;
    --) shift; extra=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [ ! -d "fuzz/corpus/$target" ]; then
  echo "no fuzz target $target (see $0 list)" >&2
  exit 2
fi

./tools/setup.sh
export CCACHE_BASEDIR="$PWD"
if [ ! -f build-fuzz/build.ninja ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVANE_FUZZ=ON -DTORVANE_BUILD_BENCH=OFF "${launcher[@]}"
fi
# Two runs may start at once: one build at a time in the shared tree.
flock build-fuzz/.build.lock cmake --build build-fuzz --target "$target"

# Absolute paths: a target may change its working directory (the page targets do).
work="$PWD/build-fuzz/corpus/$target"
mkdir -p "$work" build-fuzz/artifacts
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan-qt-offscreen.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
# libFuzzer's own leak check runs a full heap scan after every input that allocates more than it
# frees, which Qt's caches often do: it would cost nine runs in ten. The leak check at exit stays,
# and finds what the whole run lost. Qt 5.15's JSON parser loses the value of a duplicated key (some
# 140 bytes a document, in Qt itself): the targets that parse JSON run without that check too.
defaults=(-detect_leaks=0)
case "$target" in
  fuzz_jsonfile|fuzz_section_*) export ASAN_OPTIONS="detect_leaks=0" ;;
esac
log="build-fuzz/$target.log"
set +e
"build-fuzz/fuzz/$target" "$work" "$PWD/fuzz/corpus/$target" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$PWD/build-fuzz/artifacts/$target-" "${defaults[@]}" "${extra[@]}" 2>&1 | tee "$log" | grep -v "^#[0-9]*.*\(NEW\|REDUCE\|pulse\)"
status=${PIPESTATUS[0]}
set -e

execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
secs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1)
echo "== $target: ${execs:-?} executions in ${secs:-$seconds} s, exit status $status"
if [ "$merge" = 1 ] && [ "$status" = 0 ]; then
  "build-fuzz/fuzz/$target" -merge=1 "$PWD/fuzz/corpus/$target" "$work" >/dev/null 2>&1
  echo "== corpus in the repository: $(ls "fuzz/corpus/$target" | wc -l) files"
fi
exit "$status"
