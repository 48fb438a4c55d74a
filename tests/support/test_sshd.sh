#!/usr/bin/env bash
# A private OpenSSH server for tests, on 127.0.0.1 only, as the current user,
# with its own host key, client key and authorized_keys in DIR.
#   start DIR [PORT]  starts it (on a free port unless given), prints the port
#   stop DIR          stops it and its sessions by their PIDs
#   rekey DIR         gives it a new host key (takes effect at the next start)
# DIR/client_ed25519 is the client's private key; DIR/known_hosts knows the host.
# TEST_SSHD_SETENV="NAME=value ..." is set in every session, as a server's
# system-wide environment would be; TEST_SSHD_NO_SFTP=1 leaves SFTP out.
set -euo pipefail
cmd="${1:?start, stop or rekey}"
dir="${2:?folder}"
sshd=/usr/sbin/sshd

# Its sessions go with it, as when the server goes down.
stop() {
  if [ -s "$dir/sshd.pid" ]; then
    local pid
    pid="$(cat "$dir/sshd.pid")"
    ps -o pid= --ppid "$pid" | xargs -r kill 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    # Gone, or a zombie nobody has reaped yet.
    for _ in $(seq 100); do
      case "$(ps -o stat= -p "$pid" 2>/dev/null)" in ""|Z*) break ;; esac
      sleep 0.05
    done
    rm -f "$dir/sshd.pid"
  fi
}

case "$cmd" in
stop) stop; exit 0 ;;
rekey) rm -f "$dir/host_ed25519" "$dir/host_ed25519.pub"; ssh-keygen -q -t ed25519 -N '' -f "$dir/host_ed25519"; exit 0 ;;
start) ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac

mkdir -p "$dir"
chmod 700 "$dir"
[ -f "$dir/host_ed25519" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/host_ed25519"
[ -f "$dir/client_ed25519" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/client_ed25519"
cp "$dir/client_ed25519.pub" "$dir/authorized_keys"
chmod 600 "$dir/authorized_keys"
port="${3:-$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}"
cat > "$dir/sshd_config" <<CFG
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_ed25519
PidFile $dir/sshd.pid.daemon
AuthorizedKeysFile $dir/authorized_keys
StrictModes no
UsePAM no
PermitRootLogin yes
PasswordAuthentication yes
KbdInteractiveAuthentication no
MaxStartups 100
MaxSessions 100
AcceptEnv LANG
CFG
# TEST_SSHD_NO_SFTP=1: a server that offers only commands (and so scp).
[ -n "${TEST_SSHD_NO_SFTP:-}" ] || echo "Subsystem sftp internal-sftp" >> "$dir/sshd_config"
[ -z "${TEST_SSHD_SETENV:-}" ] || echo "SetEnv $TEST_SSHD_SETENV" >> "$dir/sshd_config"
# As root, sshd wants its privilege-separation folder.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then mkdir -p /run/sshd && chmod 755 /run/sshd; fi
setsid "$sshd" -D -e -f "$dir/sshd_config" </dev/null >>"$dir/sshd.log" 2>&1 &
echo $! > "$dir/sshd.pid"
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$dir/host_ed25519.pub")" > "$dir/known_hosts"
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; exit 0; fi
  kill -0 "$(cat "$dir/sshd.pid")" 2>/dev/null || break
  sleep 0.05
done
echo "sshd did not start; its log:" >&2
cat "$dir/sshd.log" >&2
stop
exit 1
