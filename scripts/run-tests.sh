#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: every test of the normal
# build (GUI tests under Xvfb), then one clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer: the file-reader fuzz targets for a bounded
# time each, and the core tests again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

bash scripts/build.sh build
xvfb-run -a -s '-screen 0 1280x1024x24' ctest --test-dir build --output-on-failure -j"$(nproc)"

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer: the
# reader fuzz targets, then the core tests on the same objects.
bash scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZELVANE_FUZZ=ON -DZELVANE_GUI=OFF -DZELVANE_BENCH=OFF
bash scripts/run-fuzz.sh build-fuzz 20
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-fuzz --output-on-failure -j"$(nproc)" -L core
