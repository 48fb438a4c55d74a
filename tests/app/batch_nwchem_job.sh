#!/usr/bin/env bash
# NWChem project jobs from the command line, end to end: the job manager runs
# Debian's nwchem on water (SCF/STO-3G energy, optimisation, frequencies, with
# the keywords of the user's default file), and what comes back through -json
# equals what NWChem printed and what cclib reads from the same output.
set -euo pipefail
zelvane="$1"
referee="$2"
work="$3"
rm -rf "$work"
dir="$work/a b;'q"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
printf '3\nwater\nO 0 0 0.1\nH 0.78 0 -0.45\nH -0.78 0 -0.45\n' > "$dir/water.xyz"
cd "$dir"

folders=()
for task in energy optimize freq; do
  cat > "$work/home/UserPref/nwchem_default.zvx" <<NW
title "water $task"
charge 0
geometry units angstroms
%ZV_XYZ%
end
basis
  * library sto-3g
end
task scf $task
NW
  "$zelvane" water.xyz -s -project "$dir/P.zvpj" -run nwchem -wait -json "$task.json"
  folder=$(ls -d "$dir"/P.zvpjdata/work*_NW_scf_"$task")
  folders+=("$folder")
  /usr/bin/python3 - "$folder/nw.out" "$task.json" "$task" <<'PY'
import json, re, sys
out, js, task = sys.argv[1:]
text = open(out).read()
d = json.load(open(js))
assert d["program"] == "nwchem" and d["normal_termination"] is True, d
energies = [float(e) for e in re.findall(r"Total SCF energy =\s+(\S+)", text)]
assert d["energies"] == energies and d["final_energy"] == energies[-1], (d["energies"], energies)
block = text.split("Output coordinates in angstroms")[-1].splitlines()[4:7]
final = [[float(v) for v in line.split()[3:6]] for line in block]
for atom, ref in zip(d["atoms"], final):
    assert all(abs(a - b) < 1e-7 for a, b in zip(atom[1:], ref)), (atom, ref)
if task == "optimize":
    assert d["optimization_completed"] is True and d["frames"] >= 2, d
if task == "freq":
    freqs = [float(f) for line in re.findall(r"P.Frequency(.*)", text) for f in line.split()][6:]
    assert d["frequencies"] == freqs and len(d["ir_intensities"]) == 3, d
print(task, "ok", energies[-1])
PY
done
# No NWChem: the job aborts, and the run says so.
printf '[Calculation]\nJM Idle Seconds=1\n[Program Path]\nNWChem=/nonexistent/nwchem\n' > "$work/home/UserPref/zvset.ini"
if "$zelvane" water.xyz -s -project "$dir/P.zvpj" -run nwchem -wait; then
  echo "an aborted job reported success"; exit 1
fi
grep -q 'status="abort"' "$dir/P.zvpjdata/P.zvpj"
/usr/bin/python3 "$referee" "$zelvane" "${folders[@]}"
echo "NWChem batch job OK"
