#!/bin/bash
# Converting a PDB water box of 100 000 atoms to PDB, as whole processes:
# gemmi, and Zelvane, which perceives bonds residue by residue on the way as
# opening does. Each side runs three times; the best times are compared, and
# the peak memory of each is printed with Zelvane's bytes per atom.
#   bench/compare_gemmi_pdb.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench_readers"
zelvane="$build/bin/zelvane"
atoms=100000
source "$(dirname "$0")/timing.sh"
prepare "$bench" gemmi
"$bench" --write-pdb "$work/box.pdb" "$atoms"

gemmi_us=$(best_time gemmi convert "$work/box.pdb" "$work/gemmi.pdb")
zelvane_us=$(best_time "$zelvane" "$work/box.pdb" -outfile "$work/zelvane.pdb" -s)
echo "Zelvane:    $(cat "$work/last.log")"
gemmi_kb=$(peak_kb gemmi convert "$work/box.pdb" "$work/gemmi.pdb")
zelvane_kb=$(peak_kb "$zelvane" "$work/box.pdb" -outfile "$work/zelvane.pdb" -s)
echo "Peak memory: gemmi $((gemmi_kb / 1024)) MB, Zelvane $((zelvane_kb / 1024)) MB ($((zelvane_kb * 1024 / atoms)) bytes per atom)"
compare "PDB to PDB, $atoms atoms" "$gemmi_us" "$zelvane_us" 1 gemmi
