#!/usr/bin/env bash
# A MOPAC project job from the command line, end to end, in folders whose
# names no shell may see unquoted: the job manager runs Debian's mopac, the
# results come back into -json and -outfile, the project says "end".
set -euo pipefail
zelvane="$1"
work="$2"
rm -rf "$work"
dir="$work/a b \$(touch canary);'q\"\`touch canary\`"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
printf '3\nwater\nO 0 0 0\nH 1.0 0 0\nH -0.3 0.9 0\n' > "$dir/w a'ter;.xyz"
cd "$dir"

"$zelvane" "w a'ter;.xyz" -s -project "$dir/P.zvpj" -run mopac -wait -json out.json -outfile opt.xyz
out="$dir/P.zvpjdata/work1_MOP_EF/mop_tmp.out"
/usr/bin/python3 - "$out" out.json opt.xyz "$dir/P.zvpjdata/P.zvpj" <<'PY'
import json, re, sys
out, js, xyz, proj = sys.argv[1:]
text = open(out).read()
heat = float(re.findall(r"FINAL HEAT OF FORMATION =\s+(\S+)", text)[-1])
block = text.split("CARTESIAN COORDINATES")[-1].strip().splitlines()
final = [[float(v) for v in line.split()[2:5]] for line in block[:3]]
d = json.load(open(js))
assert d["program"] == "MOPAC" and d["normal_termination"] is True, d
assert d["heat_of_formation"] == heat, (d, heat)
assert len(d["charges"]["mulliken"]) == 3
for atom, ref in zip(d["atoms"], final):
    assert all(abs(a - b) < 1e-6 for a, b in zip(atom[1:], ref)), (atom, ref)
saved = [[float(v) for v in line.split()[1:4]] for line in open(xyz).read().splitlines()[2:5]]
for s, ref in zip(saved, final):
    assert all(abs(a - b) < 1e-5 for a, b in zip(s, ref)), (s, ref)
assert 'status="end"' in open(proj).read()
print("heat", heat)
PY

# -mopac1 writes the input beside the structure; -mopac2 runs it there;
# -mopac3 reads a finished job folder.
"$zelvane" "w a'ter;.xyz" -s -mopac1
test -s "w a'ter;.dat"
"$zelvane" "w a'ter;.xyz" -s -mopac2 -json beside.json
"$zelvane" "$dir/P.zvpjdata/work1_MOP_EF/input.zvm" -s -mopac3 -json folder.json
/usr/bin/python3 -c "import json; a = json.load(open('beside.json')); b = json.load(open('folder.json')); \
assert abs(a['heat_of_formation'] - b['heat_of_formation']) < 1e-4, (a, b)"

# A job whose program is missing aborts, and the run says so.
printf '[Calculation]\nJM Idle Seconds=1\n[Program Path]\nMopac1=/nonexistent/mopac\n' > "$work/home/UserPref/zvset.ini"
if "$zelvane" "w a'ter;.xyz" -s -project "$dir/P.zvpj" -run mopac -wait; then
  echo "an aborted job reported success"; exit 1
fi
grep -q 'status="abort"' "$dir/P.zvpjdata/P.zvpj"

if find "$work" / -maxdepth 1 -name canary 2>/dev/null | grep -q . || find "$work" -name canary | grep -q .; then
  echo "a name reached a shell"; exit 1
fi
echo "MOPAC batch job OK"
