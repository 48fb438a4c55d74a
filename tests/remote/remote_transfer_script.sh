#!/usr/bin/env bash
# A transfer script from the command line on a server profile, through a
# private sshd on 127.0.0.1: files with blanks, quotes, ";" and "$(...)" in
# their names go and come back intact and run nothing; a script with a line
# that is not understood changes nothing.
set -euo pipefail
zelvane="$1"
sshd="$2"
work="$3"
rm -rf "$work"
trap 'bash "$sshd" stop "$work/sshd"' EXIT
port="$(bash "$sshd" start "$work/sshd")"
source "$(dirname "$0")/remote_job_home.sh"
profile loop Run "Key=$work/sshd/client_ed25519"
cd "$work/local"
mkdir -p "$work/remote side" "$work/local/back"
name='a b;$(touch canary)'
printf 'one\n' > "$name"
printf 'two\n' > "it's.txt"
printf 'echo ran\n' > job.sh
cat > send.txt <<SCRIPT
cd "$work/remote side"
put "$name"
put "it's.txt"
put job.sh 'run me.sh'
chmod a+x 'run me.sh'
lcd back
get "$name"
mget '*.txt'
quit
SCRIPT
"$zelvane" water.xyz -s -profile loop -transfer send.txt > send.log 2>&1 || { cat send.log; exit 1; }
grep -q "Transferring... job.sh" send.log
cmp "$name" "$work/remote side/$name"
cmp "it's.txt" "$work/remote side/it's.txt"
test -x "$work/remote side/run me.sh"
cmp "$name" "back/$name"
cmp "it's.txt" "back/it's.txt"
if find "$work" -name canary | grep -q .; then echo "a name was run as a command"; exit 1; fi

printf 'cd "%s"\nput job.sh fresh.sh\nsend job.sh\n' "$work/remote side" > bad.txt
if "$zelvane" water.xyz -s -profile loop -transfer bad.txt > bad.log 2>&1; then
  echo "a script with an unknown command ran"; exit 1
fi
grep -q 'ERROR: Line 3 of the transfer script: unknown command "send".' bad.log
test ! -e "$work/remote side/fresh.sh"
echo "transfer script OK"
