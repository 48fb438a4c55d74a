#!/bin/bash
# Reading large files: a PDB water box of 100 000 atoms (Zelvane reads it and
# perceives bonds residue by residue, as opening does; Open Babel reads it,
# perceiving bonds, and writes XYZ) and an SD file of 10 000 records of 30
# atoms (both read every record). Each side runs three times; the best times
# are compared.
#   bench/compare_obabel_readers.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_readers"
target=5
source "$(dirname "$0")/timing.sh"
prepare "$bench"
"$bench" --write-pdb "$work/box.pdb" 100000
"$bench" --write-sdf "$work/records.sdf" 10000

status=0
obabel_us=$(best_time obabel -ipdb "$work/box.pdb" -oxyz -O /dev/null)
zelvane_us=$(best_time "$bench" --read-pdb "$work/box.pdb")
echo "Zelvane:    $(cat "$work/last.log")"
compare "PDB, 100 000 atoms" "$obabel_us" "$zelvane_us" "$target" || status=1

obabel_us=$(best_time obabel -isdf "$work/records.sdf" -oxyz -O /dev/null)
zelvane_us=$(best_time "$bench" --read-sdf "$work/records.sdf")
echo "Zelvane:    $(cat "$work/last.log")"
compare "SDF, 10 000 records" "$obabel_us" "$zelvane_us" "$target" || status=1
exit $status
