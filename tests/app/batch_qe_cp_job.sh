#!/usr/bin/env bash
# A Car-Parrinello project job from the command line: a cp.x input of
# silicon opens as a structure and the job manager runs Debian's cp.x on the
# input written from it, to its end, and the geometry of the run comes back
# from cp.x's output (cell and positions printed without a unit, in bohr).
# The same job in a folder whose path holds a blank is refused before
# anything runs.
set -euo pipefail
zelvane="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/plain" "$work/with blank" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
input() {
  cat <<'IN'
&control
  calculation = 'cp', restart_mode = 'from_scratch', nstep = 20, dt = 5.0,
/
&system
  ibrav = 0, nat = 2, ntyp = 1, ecutwfc = 12.0, ecutrho = 48.0, nr1b = 0, nr2b = 0, nr3b = 0,
/
&electrons
  emass = 400.0, emass_cutoff = 2.5, electron_dynamics = 'damp', electron_velocities = 'default',
  orthogonalization = 'ortho',
/
&ions
  ion_dynamics = 'none',
/
ATOMIC_SPECIES
Si 28.0855 Si.pz-vbc.UPF
ATOMIC_POSITIONS angstrom
Si 0.0000 0.0000 0.0000
Si 1.3575 1.3575 1.3575
CELL_PARAMETERS angstrom
0.000 2.715 2.715
2.715 0.000 2.715
2.715 2.715 0.000
K_POINTS gamma
IN
}
input > "$work/plain/si.pwin"
input > "$work/with blank/si.pwin"

cd "$work/plain"
"$zelvane" si.pwin -s -project "$PWD/P.zvpj" -run quantumespresso -wait -json "$PWD/out.json" > run.log 2>&1 ||
  { cat run.log; exit 1; }
job=$(ls -d P.zvpjdata/work1_*)
grep -q "^QE_BIN=.*/cp.x'\$" "$job/qe_conf.sh"
grep -q "calculation *= *'cp'" "$job/pw.pwin"
grep -q "emass *= *400.0" "$job/pw.pwin"
grep -q "JOB DONE" "$job/pw.pwout"
grep -q "Program CP" "$job/pw.pwout"
grep -q 'status="end"' P.zvpjdata/P.zvpj
python3 - out.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
near = lambda a, b: all(abs(x - y) < 1e-4 for x, y in zip(a, b))
assert [a[0] for a in doc["atoms"]] == ["Si", "Si"], doc["atoms"]
# The input is written as fcc (ibrav 2), so cp.x prints its own orientation
# of the cell: a1 = (-1, 0, 1) a/2, a3 = (-1, 1, 0) a/2.
assert near(doc["atoms"][1][1:], [-1.3575, 1.3575, 1.3575]), doc["atoms"]
assert near(doc["cell"][0], [-2.715, 0, 2.715]) and near(doc["cell"][2], [-2.715, 2.715, 0]), doc["cell"]
PY

cd "$work/with blank"
if "$zelvane" si.pwin -s -project "$PWD/P.zvpj" -run quantumespresso -wait > refusal.log 2>&1; then
  echo "a cp.x job ran in a path with a blank"; exit 1
fi
grep -q "Do not include spaces in the file path when cp.x is used." refusal.log
if ls P.zvpjdata/work1_*/pw.pwin > /dev/null 2>&1; then echo "an input was written"; exit 1; fi
echo "QE cp.x job OK"
