#!/usr/bin/env bash
# GAMESS from the command line without GAMESS installed: "-o inp" writes an
# input that reads back to the same atoms, and "-run gamess" generates the
# job folder (input, settings, script) before the job aborts for want of the
# program.
set -euo pipefail
zelvane="$1"
work="$2"
rm -rf "$work"
dir="$work/a b;'q"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n[Program Path]\nGAMESS1=/nonexistent/rungms\n' > "$work/home/UserPref/zvset.ini"
printf '3\nwater\nO 0 0 0.1\nH 0.78 0 -0.45\nH -0.78 0 -0.45\n' > "$dir/water.xyz"
cd "$dir"

"$zelvane" water.xyz -s -o inp
grep -q '^ \$CONTRL SCFTYP=RHF RUNTYP=OPTIMIZE' water.inp
grep -q 'NZVAR=3' water.inp
grep -q '^ \$ZMAT DLC=.T. AUTO=.T. \$END' water.inp
"$zelvane" water.inp -s -outfile back.xyz
/usr/bin/python3 - water.xyz back.xyz <<'PY'
import sys
def atoms(name):
    lines = open(name).read().splitlines()
    return [(l.split()[0], [float(v) for v in l.split()[1:4]]) for l in lines[2:2 + int(lines[0])]]
a, b = atoms(sys.argv[1]), atoms(sys.argv[2])
assert [e for e, _ in a] == [e for e, _ in b], (a, b)
assert all(abs(x - y) < 1e-6 for (_, p), (_, q) in zip(a, b) for x, y in zip(p, q)), (a, b)
PY

if "$zelvane" water.xyz -s -project "$dir/P.zvpj" -run gamess -wait; then
  echo "a job without GAMESS reported success"; exit 1
fi
folder=$(ls -d "$dir"/P.zvpjdata/work*_GMS_b3lypv1r_optimize)
for f in gms.inp gms_conf.sh run.sh used.gmsset input.zvm; do test -f "$folder/$f"; done
grep -q "GAMESS_BIN='/nonexistent/rungms'" "$folder/gms_conf.sh"
cmp <(sed 's/^water$/x/' water.inp) <(sed 's/^water$/x/' "$folder/gms.inp")
grep -q 'status="abort"' "$dir/P.zvpjdata/P.zvpj"
echo "GAMESS batch job OK"
