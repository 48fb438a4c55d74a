#!/usr/bin/env bash
# A keyword-text solver job from the command line, end to end: "-run cndos
# -keywords FILE" expands the coordinates into the input, the job manager runs
# the program found for it (a stand-in that checks its input and
# prints a listing), and -json shows the excited states read back.
set -euo pipefail
zelvane="$1"
listing="$2"
work="$3"
rm -rf "$work"
dir="$work/a b;'q"
mkdir -p "$dir" "$work/home/UserPref"
export ZELVANE_HOME="$work/home"
# CNDO/S has no preference key: the program is the "cndos" found on PATH.
mkdir -p "$work/bin"
fake="$work/bin/cndos"
cat > "$fake" <<SH
#!/bin/sh
input=\$(cat)
printf '%s\n' "\$input" | grep -q '^  O  0.00000000  0.00000000  0.10000000\$' || exit 3
cat '$listing'
SH
chmod +x "$fake"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
printf '3\nwater\nO 0 0 0.1\nH 0.78 0 -0.45\nH -0.78 0 -0.45\n' > "$dir/water.xyz"
printf 'CNDO/S water\n%%ZV_XYZ%%\nEND\n' > "$dir/kw.txt"
cd "$dir"

# No keyword text and no default file (Towhee has no built-in set): a clear message, no folder.
if "$zelvane" water.xyz -s -project "$dir/P.zvpj" -run towhee > out.txt 2>&1; then
  echo "a job without keyword text was made"; exit 1
fi
grep -q "Cannot read the Towhee keyword text" out.txt
if ls -d "$dir"/P.zvpjdata/work* 2> /dev/null; then echo "a folder was left"; exit 1; fi

PATH="$work/bin:$PATH" "$zelvane" water.xyz -s -project "$dir/P.zvpj" -keywords kw.txt -run cndos -wait -json uv.json
folder=$(ls -d "$dir"/P.zvpjdata/work*_CND_OTHERS)
grep -q "^CNDOS_BIN='$fake'$" "$folder/cndos_conf.sh"
[ "$(head -n 1 "$folder/cnd.cnd")" = "CNDO/S water" ] && [ "$(tail -n 1 "$folder/cnd.cnd")" = "END" ]
/usr/bin/python3 - uv.json <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["program"] == "cndos" and d["normal_termination"] is True, d
labels = [s["label"] for s in d["excited_states"]]
assert labels == ["Singlet-B3U", "Singlet-B1U", "Singlet-B2G", "Triplet-B1U", "Triplet-B3U"], labels
assert abs(d["excited_states"][1]["f"] - 0.4012) < 1e-12, d["excited_states"]
PY

# A keyword text without the coordinate placeholder is refused.
printf 'CNDO/S water\nEND\n' > "$dir/bad.txt"
if "$zelvane" water.xyz -s -project "$dir/P.zvpj" -keywords bad.txt -run cndos > out.txt 2>&1; then
  echo "a keyword text without placeholder was run"; exit 1
fi
grep -q "has no %ZV_XYZ% line" out.txt
echo "Keyword batch job OK"
