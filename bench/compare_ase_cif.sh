#!/bin/bash
# Reading a P 1 CIF of 10 000 atoms as whole processes: ASE's CIF reader
# (the system Python with python3-ase) and Zelvane's, which tokenizes the file
# and expands it as opening does. Each side runs three times; the best times
# are compared.
#   bench/compare_ase_cif.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_crystal"
target=20
source "$(dirname "$0")/timing.sh"
prepare "$bench" /usr/bin/python3
/usr/bin/python3 -c "import ase.io" || { echo "python3-ase is missing: bash scripts/install-deps.sh" >&2; exit 2; }
"$bench" --write-cif "$work/box.cif" 10000

ase_us=$(best_time /usr/bin/python3 -c "import sys, ase.io; print(len(ase.io.read(sys.argv[1])), 'atoms')" "$work/box.cif")
echo "ASE:        $(cat "$work/last.log")"
zelvane_us=$(best_time "$bench" --read-cif "$work/box.cif")
echo "Zelvane:    $(cat "$work/last.log")"
compare "P 1 CIF, 10 000 atoms" "$ase_us" "$zelvane_us" "$target" ASE
