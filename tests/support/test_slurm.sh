#!/usr/bin/env bash
# A private one-node batch cluster for tests, on 127.0.0.1 only: its own
# munge key and socket, configuration, state and spool folders in DIR, no
# systemd or cgroups needed.
#   start DIR  starts munged, slurmctld and slurmd, waits until the node is idle
#   stop DIR   cancels what is left in the queue, stops the three by their PIDs
# Clients find the cluster with SLURM_CONF=DIR/slurm.conf.
set -euo pipefail
cmd="${1:?start or stop}"
dir="${2:?folder}"
export SLURM_CONF="$dir/slurm.conf"

stop_pid() { # pid file
  [ -s "$1" ] || return 0
  local pid
  pid="$(cat "$1")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    case "$(ps -o stat= -p "$pid" 2>/dev/null)" in ""|Z*) break ;; esac
    sleep 0.05
  done
  rm -f "$1"
}

stop() {
  if [ -s "$dir/slurmctld.pid" ] && [ -f "$SLURM_CONF" ]; then
    squeue -h -o %i 2>/dev/null | xargs -r scancel 2>/dev/null || true
  fi
  stop_pid "$dir/slurmd.pid"
  stop_pid "$dir/slurmctld.pid"
  stop_pid "$dir/munged.pid"
}

case "$cmd" in
stop) stop; exit 0 ;;
start) ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac

free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
chmod 700 "$dir" "$dir/munge"
[ -f "$dir/munge/munge.key" ] || { dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none; }
chmod 600 "$dir/munge/munge.key"
socket="$dir/munge/munge.socket"
node="$(hostname -s)"
user="$(id -un)"
cat > "$SLURM_CONF" <<CFG
ClusterName=zvtest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid.daemon
SlurmdPidFile=$dir/slurmd.pid.daemon
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobcomp.log
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
# Jobs held back by --begin start within seconds, not at the next minute.
SchedulerParameters=sched_interval=2
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
SlurmctldTimeout=10
SlurmdTimeout=10
InactiveLimit=0
KillWait=2
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=$node CPUs=2 State=UNKNOWN
PartitionName=main Nodes=$node Default=YES MaxTime=INFINITE State=UP
CFG

fail() {
  echo "$1; the logs:" >&2
  tail -n 20 "$dir"/*.log >&2 || true
  stop
  exit 1
}

setsid /usr/sbin/munged -F --force --socket="$socket" --key-file="$dir/munge/munge.key" \
  --pid-file="$dir/munge/munged.pid.daemon" --seed-file="$dir/munge/munge.seed" \
  --log-file="$dir/munged.log" </dev/null >>"$dir/munged.log" 2>&1 &
echo $! > "$dir/munged.pid"
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "munged did not start"

setsid /usr/sbin/slurmctld -D -i -f "$SLURM_CONF" </dev/null >>"$dir/slurmctld.out" 2>&1 &
echo $! > "$dir/slurmctld.pid"
setsid /usr/sbin/slurmd -D -f "$SLURM_CONF" -N "$node" </dev/null >>"$dir/slurmd.out" 2>&1 &
echo $! > "$dir/slurmd.pid"
for _ in $(seq 300); do
  case "$(sinfo -h -n "$node" -o %t 2>/dev/null)" in idle*) exit 0 ;; esac
  kill -0 "$(cat "$dir/slurmctld.pid")" 2>/dev/null || fail "slurmctld did not start"
  kill -0 "$(cat "$dir/slurmd.pid")" 2>/dev/null || fail "slurmd did not start"
  sleep 0.1
done
fail "the node did not become idle"
