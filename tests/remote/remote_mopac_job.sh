#!/usr/bin/env bash
# A MOPAC project job from the command line on a server profile: through a
# private sshd on 127.0.0.1 to this machine's mopac, followed by the job
# manager, fetched back into -json. Then the faults: a server whose key
# changed is refused, a wrong password is named, nothing is queued for either.
set -euo pipefail
zelvane="$1"
sshd="$2"
work="$3"
rm -rf "$work"
trap 'bash "$sshd" stop "$work/sshd"' EXIT
port="$(bash "$sshd" start "$work/sshd")"
source "$(dirname "$0")/remote_job_home.sh"
profile loop Run "Key=$work/sshd/client_ed25519"
profile wrongpw Run "Password=Sdeadbeef"
cd "$work/local"

"$zelvane" water.xyz -s -project "$work/local/P.zvpj" -profile loop -run mopac -wait -json out.json
proj="$work/local/P.zvpjdata/P.zvpj"
grep -q 'status="end"' "$proj"
grep -q 'fetch="part"' "$proj" || grep -q 'fetchstatus="part"' "$proj" || { echo "fetch state missing"; cat "$proj"; exit 1; }
test -s "$work/remote root/P/work1_MOP_EF/mop_tmp.out"
cmp "$work/remote root/P/work1_MOP_EF/mop_tmp.out" "$work/local/P.zvpjdata/work1_MOP_EF/mop_tmp.out"
/usr/bin/python3 -c "import json; d = json.load(open('out.json')); assert d['normal_termination'] is True, d; print('heat', d['heat_of_formation'])"
# The profile used last comes first.
head -3 "$work/home/UserPref/zelvan_profile.ini" | grep -q '^Name=loop$'

# A wrong password is named, and the password is not.
if "$zelvane" water.xyz -s -project "$work/local/P.zvpj" -profile wrongpw -run mopac > wrongpw.txt 2>&1; then
  echo "a wrong password was accepted"; exit 1
fi
grep -q "Authentication failed" wrongpw.txt
if grep -q "deadbeef" wrongpw.txt; then echo "the password was shown"; exit 1; fi

# The server's key changes: refused, and known_hosts is left alone.
bash "$sshd" stop "$work/sshd"
bash "$sshd" rekey "$work/sshd"
bash "$sshd" start "$work/sshd" "$port" > /dev/null
cp "$HOME/.ssh/known_hosts" known_hosts.before
if "$zelvane" water.xyz -s -project "$work/local/P.zvpj" -profile loop -run mopac > changed.txt 2>&1; then
  echo "a changed host key was accepted"; exit 1
fi
grep -q "has changed" changed.txt
cmp known_hosts.before "$HOME/.ssh/known_hosts"
echo "remote MOPAC job OK"
