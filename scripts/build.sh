#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1, with extra
# CMake arguments after it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
# Paths relative to the checkout, so every clone and build folder shares the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
