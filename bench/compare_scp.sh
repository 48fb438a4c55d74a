#!/bin/bash
# SCP over 127.0.0.1 against OpenSSH's scp on the same files in the same run,
# through a private sshd (tests/support/test_sshd.sh): a 100 MB file sent and
# received, and 1000 small files of one folder received. Zelvane should reach
# at least 0.8x scp's throughput.
#   bench/compare_scp.sh [build folder, default build]
set -euo pipefail

build=${1:-build}
copy="$build/bin/bench_scp_copy"
sshd="$(dirname "$0")/../tests/support/test_sshd.sh"
source "$(dirname "$0")/timing.sh"
prepare "$copy" scp
trap 'bash "$sshd" stop "$work/sshd"; rm -rf "$work"' EXIT
port=$(bash "$sshd" start "$work/sshd")
user=$(id -un)
key="$work/sshd/client_ed25519"
known="$work/sshd/known_hosts"
scp_opts=(-q -P "$port" -i "$key" -o "UserKnownHostsFile=$known" -o BatchMode=yes)

mkdir -p "$work/src/many" "$work/remote" "$work/back" "$work/zv_many" "$work/scp_many"
head -c $((100 * 1024 * 1024)) /dev/urandom > "$work/src/big.bin"
for n in $(seq 1 1000); do head -c $((200 + n)) /dev/urandom > "$work/src/many/f$n.dat"; done

zv() { "$copy" "$1" 127.0.0.1 "$port" "$user" "$key" "$known" "$2" "$3"; }
status=0
run() { # what, peer command..., then "--", Zelvane command...
    local what="$1"; shift
    local peer=() ours=()
    while [ "$1" != "--" ]; do peer+=("$1"); shift; done
    shift
    ours=("$@")
    local p=0 z=0 t
    # Turns taken, so that load from elsewhere falls on both sides.
    for _ in 1 2; do
        t=$(best_time "${peer[@]}"); if [ "$p" -eq 0 ] || [ "$t" -lt "$p" ]; then p=$t; fi
        t=$(best_time "${ours[@]}"); if [ "$z" -eq 0 ] || [ "$t" -lt "$z" ]; then z=$t; fi
    done
    compare "$what" "$p" "$z" 0.8 "OpenSSH scp" || status=1
}

run "send 100 MB" scp "${scp_opts[@]}" "$work/src/big.bin" "$user@127.0.0.1:$work/remote/scp.bin" -- \
    zv put "$work/src/big.bin" "$work/remote/zv.bin"
cmp "$work/src/big.bin" "$work/remote/zv.bin"
run "receive 100 MB" scp "${scp_opts[@]}" "$user@127.0.0.1:$work/src/big.bin" "$work/back/scp.bin" -- \
    zv get "$work/src/big.bin" "$work/back/zv.bin"
cmp "$work/src/big.bin" "$work/back/zv.bin"
run "receive 1000 small files" scp "${scp_opts[@]}" "$user@127.0.0.1:$work/src/many/*" "$work/scp_many/" -- \
    zv mget "$work/src/many" "$work/zv_many"
diff -r "$work/src/many" "$work/zv_many"
exit $status
