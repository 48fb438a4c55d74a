#!/usr/bin/env bash
# pw.x project jobs from the command line, end to end, in a folder whose name
# no shell may see unquoted: an SCF of silicon from a CIF with the default
# keywords, and a relaxation from a pw.x input; the job manager runs Debian's
# pw.x, the results come back into -json and the final energy is the last
# "!" line pw.x printed.
set -euo pipefail
zelvane="$1"
fixtures="$2"
work="$3"
rm -rf "$work"
dir="$work/q e \$(touch canary);'q\"\`touch canary\`"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
cat > "$dir/si.cif" <<'CIF'
data_si
_cell_length_a 3.8396
_cell_length_b 3.8396
_cell_length_c 3.8396
_cell_angle_alpha 60
_cell_angle_beta 60
_cell_angle_gamma 60
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Si1 Si 0.00 0.00 0.00
Si2 Si 0.25 0.25 0.25
CIF
cp "$fixtures/pw_relax.in" "$dir/co.pwin"
cd "$dir"

check() { # json, output, ionic steps
  /usr/bin/python3 - "$@" <<'PY'
import json, re, sys
js, out, steps = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(out).read()
bang = [float(v) for v in re.findall(r"^!\s+total energy\s+=\s+(\S+) Ry", text, re.M)]
d = json.load(open(js))
assert d["program"] == "quantumespresso" and d["converged"] is True, d
assert len(bang) == steps == d["frames"], (bang, d["frames"])
assert d["final_energy"] == bang[-1] / 2, (d["final_energy"], bang)
assert [2 * e for e in d["energies"]] == bang
print(out, "final energy", bang[-1], "Ry,", d["status"])
PY
}

"$zelvane" si.cif -s -project "$dir/P.zvpj" -run quantumespresso -wait -json si.json
out=$(ls "$dir"/P.zvpjdata/work1_*/pw.pwout)
grep -q "ibrav *= *2," "$(dirname "$out")/pw.pwin"
test -s "$(dirname "$out")/used.qeset"
check si.json "$out" 1
grep -q 'status="end"' "$dir/P.zvpjdata/P.zvpj"

# The relaxed geometry comes back as the structure: C-O shorter than the 2.256 bohr it started at.
"$zelvane" co.pwin -s -project "$dir/R.zvpj" -run quantumespresso -wait -json co.json -outfile co_opt.xyz
out=$(ls "$dir"/R.zvpjdata/work1_*/pw.pwout)
check co.json "$out" "$(grep -c '^!' "$out")"
/usr/bin/python3 -c "
import json; d = json.load(open('co.json')); c, o = d['atoms'][0][1:], d['atoms'][1][1:]
r = sum((a - b) ** 2 for a, b in zip(c, o)) ** 0.5
assert d['atoms'][0][0] == 'C' and abs(r - 1.1325) < 0.01, r
print('C-O', r)"
test -s co_opt.xyz

if find "$work" -name canary | grep -q .; then
  echo "a name reached a shell"; exit 1
fi
echo "QE batch job OK"
