#!/usr/bin/env bash
# Configures (once) and builds into build/. Extra arguments go to the first configure.
# With ccache installed (tools/setup.sh installs it) compiles go through it, so a rebuild in a fresh
# clone or a second build tree on the same machine reuses the objects already made.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths below the source root count as relative, so another clone of the tree hits the same cache.
export CCACHE_BASEDIR="$PWD"
if [ ! -f build/build.ninja ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
fi
cmake --build build
