#!/bin/bash
# Bond perception on the same 100 000-atom water box (XYZ, no cell): Open
# Babel, which perceives bonds when it reads XYZ, against Zelvane reading and
# perceiving the file. Each side runs three times; the best times are compared.
#   bench/compare_obabel_bonds.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_connect"
target=5
source "$(dirname "$0")/timing.sh"
prepare "$bench"
"$bench" --write-xyz "$work/box.xyz" 100000

obabel_us=$(best_time obabel -ixyz "$work/box.xyz" -osdf -O /dev/null)
echo "Open Babel: $(tail -n 1 "$work/last.log")"
zelvane_us=$(best_time "$bench" --perceive-xyz "$work/box.xyz")
echo "Zelvane:    $(cat "$work/last.log")"

compare "Bond perception" "$obabel_us" "$zelvane_us" "$target"
