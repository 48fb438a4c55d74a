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
/usr/bin/python3 -c "import cclib" 2> /dev/null || { echo "cclib not found: install python3-cclib" >&2; exit 2; }
mkdir -p "$work/home"

cclib_us=$(best_time /usr/bin/python3 -c "import sys, cclib; d = cclib.io.ccread(sys.argv[1]); print(len(d.atomcoords))" "$output")
echo "cclib:   $(tail -n 1 "$work/last.log") geometries"
zelvane_us=$(best_time env -u DISPLAY ZELVANE_HOME="$work/home" "$zelvane" "$output" -json "$work/out.json" -s)
echo "Zelvane: $(cat "$work/last.log"), $(/usr/bin/python3 -c "import json, sys; print(json.load(open(sys.argv[1]))['frames'])" "$work/out.json") geometries"

compare "Gaussian IRC output read" "$cclib_us" "$zelvane_us" 10 cclib
