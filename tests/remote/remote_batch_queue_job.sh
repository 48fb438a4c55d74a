#!/usr/bin/env bash
# MOPAC project jobs sent through a private sshd to a private one-node batch
# cluster on this machine: submitted with sbatch, and with qsub through the
# PBS commands, followed to their end and fetched. The faults: a job
# cancelled in its queue ends as abort; the server going away while a job
# waits in the queue loses nothing and submits nothing twice. Last, a
# two-step workflow as one submission.
set -euo pipefail
zelvane="$1"
sshd="$2"
slurm="$3"
work="$4"
# Daemons a killed earlier run left behind go first.
[ -d "$work" ] && { bash "$sshd" stop "$work/sshd"; bash "$slurm" stop "$work/cluster"; }
rm -rf "$work"
mkdir -p "$work"
trap 'bash "$sshd" stop "$work/sshd"; bash "$slurm" stop "$work/cluster"' EXIT
bash "$slurm" start "$work/cluster"
export SLURM_CONF="$work/cluster/slurm.conf"
# The server's sessions find the cluster as a login on a cluster would.
export TEST_SSHD_SETENV="SLURM_CONF=$SLURM_CONF"
port="$(bash "$sshd" start "$work/sshd")"
source "$(dirname "$0")/remote_job_home.sh"
key="Key=$work/sshd/client_ed25519"
profile slurm SLURM "$key"
profile pbs PBS "$key"
# Held in the queue until released or cancelled.
profile held SLURM "$key" "Option=--hold"
# Waits a few seconds in the queue before it may start.
profile late SLURM "$key" "Option=--begin=now+6"
cd "$work/local"

folder() { # project name: its one working folder here
  local dirs=("$work/local/$1.zvpjdata"/work*)
  echo "${dirs[0]}"
}
# How many jobs the cluster ran or dropped in a remote folder.
jobs_in() { grep -cF "WorkDir=${1%/} ReservationName" "$work/cluster/jobcomp.log" || true; }
wait_for_file() {
  for _ in $(seq 300); do [ -s "$1" ] && return 0; sleep 0.1; done
  echo "$1 did not appear"; exit 1
}

# A job per submission command: ends, is fetched, and its energy is MOPAC's own.
for case in "S slurm sbatch" "Q pbs qsub"; do
  read -r name prof submit <<< "$case"
  "$zelvane" water.xyz -s -project "$work/local/$name.zvpj" -profile "$prof" -run mopac -wait -json "$name.json"
  local_dir="$(folder "$name")"
  remote_dir="$work/remote root/$name/$(basename "$local_dir")"
  grep -q 'status="end"' "$work/local/$name.zvpjdata/$name.zvpj"
  grep -q "^$submit " "$local_dir/submit_command.txt"
  test -s "$local_dir/remote_jobid.txt"
  cmp "$remote_dir/mop_tmp.out" "$local_dir/mop_tmp.out"
  printed="$(grep 'FINAL HEAT OF FORMATION' "$local_dir/mop_tmp.out" | head -1 | sed 's/[^=]*= *\([-0-9.]*\).*/\1/')"
  /usr/bin/python3 -c "import json, sys; d = json.load(open('$name.json')); assert d['normal_termination'] is True, d
assert abs(d['heat_of_formation'] - float(sys.argv[1])) < 1e-5, (d['heat_of_formation'], sys.argv[1])" "$printed"
  [ "$(jobs_in "$remote_dir")" = 1 ] || { echo "$prof: not one job in the queue's record"; exit 1; }
done

# Cancelled while held in the queue: the job ends as abort.
"$zelvane" water.xyz -s -project "$work/local/C.zvpj" -profile held -run mopac -wait > cancelled.txt 2>&1 &
run=$!
wait_for_file "$work/local/C.zvpjdata/work1_MOP_EF/remote_jobid.txt"
id="$(cat "$work/local/C.zvpjdata/work1_MOP_EF/remote_jobid.txt")"
[ "$(squeue -h -o %t -j "$id")" = PD ]
scancel "$id"
if wait "$run"; then echo "a cancelled job was taken as ended"; cat cancelled.txt; exit 1; fi
grep -q 'status="abort"' "$work/local/C.zvpjdata/C.zvpj"

# The server goes away while the job waits and comes back: the job ends,
# its results arrive, and it was submitted once.
"$zelvane" water.xyz -s -project "$work/local/R.zvpj" -profile late -run mopac -wait -json R.json > restart.txt 2>&1 &
run=$!
wait_for_file "$work/local/R.zvpjdata/work1_MOP_EF/remote_jobid.txt"
bash "$sshd" stop "$work/sshd"
sleep 3
bash "$sshd" start "$work/sshd" "$port" > /dev/null
wait "$run" || { echo "the job did not survive the server restart"; cat restart.txt; exit 1; }
grep -q 'status="end"' "$work/local/R.zvpjdata/R.zvpj"
test -s "$work/local/R.zvpjdata/work1_MOP_EF/mop_tmp.out"
[ "$(jobs_in "$work/remote root/R/work1_MOP_EF")" = 1 ] || { echo "submitted more than once"; exit 1; }

# A workflow chain goes as one submission: every step runs on the server,
# the IR step from the optimised geometry, and every folder comes back.
"$zelvane" water.xyz -s -project "$work/local/W.zvpj" -workflow Optimize,IR -profile slurm -run mopac -wait \
  -json W.json
proj="$work/local/W.zvpjdata"
/usr/bin/python3 - "$proj" W.json <<'PY'
import json, sys
proj, js = sys.argv[1:]
d = json.load(open(js))
assert [s["name"] for s in d["steps"]] == ["work1_MOP_OPT", "work2_MOP_IR"], d["steps"]
assert all(s["status"] == "end" for s in d["steps"]), d["steps"]
assert d["steps"][0]["heat_of_formation"] < 0, d["steps"]
assert len(d["frequencies"]) == 3, d
arc = open(proj + "/work1_MOP_OPT/mop_tmp.arc").read().split("FINAL GEOMETRY OBTAINED")[1].splitlines()
optimised = [line.split() for line in arc[4:] if line.strip()]
ir_input = [line.split() for line in open(proj + "/work2_MOP_IR/mop_tmp.dat").read().splitlines()[3:] if line.strip()]
assert len(optimised) == 3 and ir_input == optimised, (ir_input, optimised)
PY
cmp "$work/remote root/W/work2_MOP_IR/mop_tmp.out" "$proj/work2_MOP_IR/mop_tmp.out"
[ "$(jobs_in "$work/remote root/W/work1_MOP_OPT")" = 1 ] || { echo "the chain was not one submission"; exit 1; }
echo "batch queue MOPAC jobs OK"
