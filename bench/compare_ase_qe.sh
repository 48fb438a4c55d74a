#!/bin/bash
# Reading the largest pw.x output fixture (a variable-cell relaxation of 19
# steps, 160 kB) as whole processes: ASE reading every step (index=":"), and
# Zelvane opening it with its steps as frames and writing every result as
# JSON. Each side runs three times; the best times are compared.
#   bench/compare_ase_qe.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
zelvane="$build/bin/zelvane"
output="$(dirname "$0")/../tests/data/qe/pw_vc-relax1.out"
source "$(dirname "$0")/timing.sh"
prepare "$zelvane" /usr/bin/python3
/usr/bin/python3 -c "import ase.io" 2> /dev/null || { echo "ASE not found: install python3-ase" >&2; exit 2; }

ase_us=$(best_time /usr/bin/python3 -c "import sys, ase.io; print(len(ase.io.read(sys.argv[1], format='espresso-out', index=':')))" "$output")
echo "ASE:     $(tail -n 1 "$work/last.log") steps"
zelvane_us=$(best_time "$zelvane" "$output" -json "$work/out.json" -s)
echo "Zelvane: $(cat "$work/last.log"), $(/usr/bin/python3 -c "import json, sys; print(json.load(open(sys.argv[1]))['frames'])" "$work/out.json") steps"

compare "pw.x output read" "$ase_us" "$zelvane_us" 20 ASE
