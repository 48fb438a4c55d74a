#!/usr/bin/env bash
# LAMMPS project jobs from the command line, end to end, in a folder whose
# name no shell may see unquoted: an argon box (256 atoms) through the job
# manager with Debian's lmp, NVT by default, then the NPT and minimisation
# presets (the minimisation starts from the NVT run's end). The final thermo values in -json are the last row lmp printed, and
# the dump holds steps / interval + 1 frames.
set -euo pipefail
zelvane="$1"
fixtures="$2"
work="$3"
rm -rf "$work"
dir="$work/l m \$(touch canary);'q\"\`touch canary\`"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
cp "$fixtures/argon256.data" "$dir/ar.data"
cd "$dir"

check() { # json, job folder, expected frames (0: not checked)
  /usr/bin/python3 - "$@" <<'PY'
import json, sys
js, folder, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
header, last = None, None
for line in open(folder + "/lmp.log"):
    t = line.split()
    if t and t[0] == "Step":
        header = t
    elif header and len(t) == len(header):
        try:
            last = dict(zip(header, map(float, t)))
        except ValueError:
            header = None
    else:
        header = None
d = json.load(open(js))
assert d["program"] == "lammps" and d["normal_termination"] is True, d
assert d["thermo"] == last, (d["thermo"], last)
assert d["thermo_energy_unit"] == "kcal/mol"
assert len(d["atoms"]) == 256 and all(a[0] == "Ar" for a in d["atoms"])
dumped = sum(1 for line in open(folder + "/lmp.dump") if line.startswith("ITEM: TIMESTEP"))
assert d["frames"] == dumped, (d["frames"], dumped)
assert frames == 0 or dumped == frames, (dumped, frames)
print(js, "step", int(last["Step"]), "PotEng", last["PotEng"], "frames", dumped)
PY
}

"$zelvane" ar.data -s -project "$dir/P.zvpj" -run lammps -wait -json nvt.json -outfile ar_nvt.xyz
folder=$(ls -d "$dir"/P.zvpjdata/work1_*)
test -s "$folder/used.lmpset" && test -s "$folder/lmp.in" && test -s "$folder/lmp_final.data"
check nvt.json "$folder" $((1000 / 100 + 1))
grep -q 'status="end"' "$dir/P.zvpjdata/P.zvpj"
test -s ar_nvt.xyz

"$zelvane" ar.data -s -project "$dir/P.zvpj" -lammpspreset "Argon NPT" -run lammps -wait -json npt.json
folder=$(ls -d "$dir"/P.zvpjdata/work2_*)
grep -q "fix zv all npt" "$folder/lmp.in"
check npt.json "$folder" $((2000 / 200 + 1))

# The hot NVT box minimised: its potential energy falls.
cp "$(ls -d "$dir"/P.zvpjdata/work1_*)/lmp_final.data" hot.data
"$zelvane" hot.data -s -project "$dir/P.zvpj" -lammpspreset Minimize -run lammps -wait -json min.json
folder=$(ls -d "$dir"/P.zvpjdata/work3_*)
check min.json "$folder" 0
/usr/bin/python3 -c "
import json; n, m = (json.load(open(f))['thermo'] for f in ('nvt.json', 'min.json'))
assert m['Step'] > 1 and m['PotEng'] < n['PotEng'] - 10, (n, m)
print('minimised to', m['PotEng'], 'in', int(m['Step']), 'steps')"

# The NVT dump as an animation on the job's data file: the last frame current.
folder=$(ls -d "$dir"/P.zvpjdata/work1_*)
"$zelvane" "$folder/lmp.data" -traj "$folder/lmp.dump" -frame -1 -json traj.json -s
/usr/bin/python3 -c "
import json; d = json.load(open('traj.json'))
assert d['frames'] == 11 and d['frame'] == 11 and len(d['atoms']) == 256, d['frames']
print('dump frames', d['frames'])"

if find "$work" -name canary | grep -q .; then
  echo "a name reached a shell"; exit 1
fi
echo "LAMMPS batch job OK"
