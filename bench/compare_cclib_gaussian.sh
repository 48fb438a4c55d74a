#!/bin/bash
# Reading the largest Gaussian output fixture (an IRC of 52 geometries, 1.5 MB)
# as whole processes: cclib parsing it, and Zelvane opening it and writing
# every result as JSON. Each side runs three times; the best times are compared.
#   bench/compare_cclib_gaussian.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
zelvane="$build/bin/zelvane"
output="$(dirname "$0")/../tests/data/gaussian/g09_irc_forward.out"
source "$(dirname "$0")/timing.sh"
prepare "$zelvane" /usr/bin/python3
source "$(dirname "$0")/cclib_read.sh"

compare_cclib_read "Gaussian IRC output read" "$output" 10
