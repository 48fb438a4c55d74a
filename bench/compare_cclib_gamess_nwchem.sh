#!/bin/bash
# Reading the largest GAMESS-family output fixture (a Firefly Raman run with
# 19 displaced-geometry SCFs, 380 kB) and the largest NWChem one (a DFT
# optimisation, 350 kB) as whole processes, by cclib and by Zelvane (-json).
#   bench/compare_cclib_gamess_nwchem.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
zelvane="$build/bin/zelvane"
data="$(dirname "$0")/../tests/data"
source "$(dirname "$0")/timing.sh"
prepare "$zelvane" /usr/bin/python3
source "$(dirname "$0")/cclib_read.sh"

status=0
compare_cclib_read "GAMESS (Firefly) output read" "$data/gamess/firefly8_dvb_raman_crlf.out" 10 || status=1
compare_cclib_read "NWChem optimisation output read" "$data/nwchem/nw70_dvb_gopt_ks.out" 10 || status=1
exit $status
