#!/bin/bash
# 50 trivial job scripts: run one after another by bash, and queued for the
# job manager (requests written, manager started, until it exits with the queue
# done). The manager may add at most half again to bash's time.
#   bench/compare_jm.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
jm="$build/bin/zelvane-jm"
jobs=50
source "$(dirname "$0")/timing.sh"
prepare "$jm" bash
mkdir -p "$work/home/UserPref" "$work/jobs"
printf '[Calculation]\nJM Idle Seconds=0\nMax Cores JM=1\n' > "$work/home/UserPref/zvset.ini"
queue="$work/home/UserData/JMQueue"
for n in $(seq 1 $jobs); do
    mkdir -p "$work/jobs/$n"
    printf 'echo %s > out.txt\n' "$n" > "$work/jobs/$n/run.sh"
done

run_with_bash() {
    for n in $(seq 1 $jobs); do (cd "$work/jobs/$n" && bash run.sh); done
}

run_with_jm() {
    rm -f "$work"/jobs/*/out.txt
    mkdir -p "$queue"
    for n in $(seq 1 $jobs); do
        # Written whole before the manager starts, so no rename is needed.
        printf '5 1 "bench" "%s"\n' "$work/jobs/$n/run.sh" > "$queue/zelvanjm_$n.que"
    done
    # With no idle time the manager exits once the queue is done.
    ZELVANE_HOME="$work/home" "$jm" zvjm2026acc
}

# The two sides take turns, five rounds, so that load from elsewhere on the
# machine falls on both; the best time of each counts.
bash_us=0
jm_us=0
for _ in 1 2 3 4 5; do
    b=$(best_time run_with_bash)
    j=$(best_time run_with_jm)
    if [ "$bash_us" -eq 0 ] || [ "$b" -lt "$bash_us" ]; then bash_us=$b; fi
    if [ "$jm_us" -eq 0 ] || [ "$j" -lt "$jm_us" ]; then jm_us=$j; fi
done
for n in $(seq 1 $jobs); do [ "$(cat "$work/jobs/$n/out.txt")" = "$n" ] || { echo "job $n did not run"; exit 1; }; done
awk -v b="$bash_us" -v j="$jm_us" 'BEGIN { printf "Job manager / bash time ratio: %.2f (at most 1.50)\n", j / b }'
compare "$jobs trivial jobs" "$bash_us" "$jm_us" 0.6667 "bash one after another"
