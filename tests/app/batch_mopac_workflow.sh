#!/usr/bin/env bash
# MOPAC workflows from the command line through the job manager, with
# Debian's mopac: an "Optimize,IR" chain whose second step starts from the
# geometry the first one optimised, then a 2 x 3 scan.
set -euo pipefail
zelvane="$1"
work="$2"
rm -rf "$work"
dir="$work/a b;'c"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\nMax Cores JM=2\n' > "$work/home/UserPref/zvset.ini"
printf '3\nwater\nO 0 0 0\nH 1.0 0 0\nH -0.3 0.9 0\n' > "$dir/water.xyz"
cd "$dir"
proj="$dir/P.zvpjdata"

"$zelvane" water.xyz -s -project "$dir/P.zvpj" -workflow Optimize,IR -run mopac -wait -json chain.json
/usr/bin/python3 - "$proj" chain.json <<'PY'
import json, sys
proj, js = sys.argv[1:]
def geometry(lines):
    return [line.split() for line in lines if line.strip()]
arc = open(proj + "/work1_MOP_OPT/mop_tmp.arc").read().split("FINAL GEOMETRY OBTAINED")[1].splitlines()
optimised = geometry(arc[4:])
ir_input = geometry(open(proj + "/work2_MOP_IR/mop_tmp.dat").read().splitlines()[3:])
assert len(optimised) == 3 and ir_input == optimised, (ir_input, optimised)
first_input = geometry(open(proj + "/work1_MOP_OPT/mop_tmp.dat").read().splitlines()[3:])
assert first_input != optimised
assert "FORCE" in open(proj + "/work2_MOP_IR/mop_tmp.dat").readline()
d = json.load(open(js))
assert [s["name"] for s in d["steps"]] == ["work1_MOP_OPT", "work2_MOP_IR"], d["steps"]
assert all(s["status"] == "end" for s in d["steps"]), d["steps"]
assert d["steps"][0]["heat_of_formation"] < 0
assert len(d["frequencies"]) == 3, d
text = open(proj + "/P.zvpj").read()
assert text.count('status="end"') == 2, text
PY
test -f "$proj/work1-2.zvpsmop"

# Three more folders, then a one-step scan over 2 x 3 points: six jobs.
"$zelvane" water.xyz -s -project "$dir/P.zvpj" -workflow Energy,Energy,Energy -run mopac -wait
"$zelvane" water.xyz -s -project "$dir/P.zvpj" -workflow Energy -scan HAMILTO=AM1,PM3 -scan GNORM=0.05,0.1,0.5 \
  -run mopac -wait -json scan.json
test -f "$proj/work6-11.zvpsmop"
/usr/bin/python3 - "$proj" scan.json <<'PY'
import json, sys
proj, js = sys.argv[1:]
d = json.load(open(js))
names = [s["name"] for s in d["steps"]]
assert names == ["work%d_MOP_ENERGY" % n for n in range(6, 12)], names
assert all(s["status"] == "end" for s in d["steps"]), d["steps"]
expected = [(h, c) for c in ("0.05", "0.1", "0.5") for h in ("AM1", "PM3")]
for name, (h, c) in zip(names, expected):
    assert open(proj + "/" + name + "/paramscan.d").read() == h + "\n" + c + "\n", name
    keywords = open(proj + "/" + name + "/mop_tmp.dat").readline().split()
    assert keywords[0] == h and "GNORM=" + c in keywords, (name, keywords)
text = open(proj + "/P.zvpj").read()
assert 'Exec8' in text and 'Exec9' not in text, text
PY

# A user's preset continuing from the first chain's optimisation.
printf 'Preset File (zvpsmop)\n#PRESET Just IR\n#STEP_BEGIN\nTASK = IR\n#STEP_END\n#SCAN OFF\n#PRESET_END\n' \
  > "$work/home/UserPref/wflow_preset.zvpsmop"
"$zelvane" water.xyz -s -project "$dir/P.zvpj" -workflowpreset "Just IR" -continue work1_MOP_OPT -run mopac -wait \
  -json continued.json
/usr/bin/python3 - "$proj" continued.json <<'PY'
import json, sys
proj, js = sys.argv[1:]
assert "FORCE" in open(proj + "/work12_MOP_IR/mop_tmp.dat").readline()
# It starts from the geometry the first chain optimised, carried over.
def geometry(lines):
    return [line.split() for line in lines if line.strip()]
arc = open(proj + "/work1_MOP_OPT/mop_tmp.arc").read().split("FINAL GEOMETRY OBTAINED")[1].splitlines()
ir_input = geometry(open(proj + "/work12_MOP_IR/mop_tmp.dat").read().splitlines()[3:])
assert ir_input == geometry(arc[4:]), ir_input
d = json.load(open(js))
assert [s["name"] for s in d["steps"]] == ["work12_MOP_IR"] and d["steps"][0]["status"] == "end", d["steps"]
PY
for bad in "-workflowpreset Nothing" "-workflow IR -continue work99_MOP_OPT" "-continue work1_MOP_OPT"; do
  if "$zelvane" water.xyz -s -project "$dir/P.zvpj" $bad -run mopac > bad.log 2>&1; then
    echo "$bad ran"; exit 1
  fi
  grep -q "ERROR" bad.log || { cat bad.log; exit 1; }
done

# A scan without steps is refused.
if "$zelvane" water.xyz -s -project "$dir/P.zvpj" -scan CHARGE=0,1 -run mopac; then
  echo "a scan without -workflow ran"; exit 1
fi
echo "MOPAC workflow OK"
