#!/usr/bin/env bash
# A pw.x workflow from the command line through the job manager, with
# Debian's pw.x: an SCF then a relaxation of carbon monoxide, then an SCF
# continuing from that relaxation, which starts from the relaxed positions.
set -euo pipefail
zelvane="$1"
fixtures="$2"
work="$3"
rm -rf "$work"
dir="$work/q w;'f"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
cp "$fixtures/pw_relax.in" "$dir/co.pwin"
cd "$dir"
proj="$dir/P.zvpjdata"

"$zelvane" co.pwin -s -project "$dir/P.zvpj" -workflow "Energy,Optimize(Atom)" -run quantumespresso -wait \
  -json chain.json
test -f "$proj/work1-2.zvpsqe"
"$zelvane" co.pwin -s -project "$dir/P.zvpj" -workflow Energy -continue work2_QE_OPT -run quantumespresso -wait \
  -json continued.json
/usr/bin/python3 - "$proj" chain.json continued.json <<'PY'
import json, re, sys
proj, chain, continued = sys.argv[1:]
def calculation(folder):
    return re.search(r"calculation\s*=\s*'(\S+)'", open(proj + "/" + folder + "/pw.pwin").read()).group(1)
def positions(text):
    block = text.rsplit("ATOMIC_POSITIONS", 1)[1].splitlines()[1:3]
    return [[float(v) for v in line.split()[1:4]] for line in block]
assert [calculation(f) for f in ("work1_QE_ENERGY", "work2_QE_OPT", "work3_QE_ENERGY")] == ["scf", "relax", "scf"]
d = json.load(open(chain))
assert [s["name"] for s in d["steps"]] == ["work1_QE_ENERGY", "work2_QE_OPT"], d["steps"]
assert all(s["status"] == "end" for s in d["steps"]), d["steps"]
first, relaxed = (s["final_energy"] for s in d["steps"])
assert relaxed < first, (first, relaxed)
relax_out = open(proj + "/work2_QE_OPT/pw.pwout").read()
assert "End final coordinates" in relax_out
assert positions(open(proj + "/work3_QE_ENERGY/pw.pwin").read()) == positions(relax_out)
assert positions(open(proj + "/work2_QE_OPT/pw.pwin").read()) != positions(relax_out)
c = json.load(open(continued))
assert [s["name"] for s in c["steps"]] == ["work3_QE_ENERGY"] and c["steps"][0]["status"] == "end", c["steps"]
assert abs(c["steps"][0]["final_energy"] - relaxed) < 1e-4, (c["steps"][0]["final_energy"], relaxed)
print("energies", first, relaxed)
PY
echo "QE workflow OK"
