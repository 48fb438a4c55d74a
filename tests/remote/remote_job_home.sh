# Sourced by the remote job scripts: a private user home and program home
# under $work, a water molecule in $work/local, and `profile` to add one
# server profile to the user's profile file.
# Needs $work and $port, with the private sshd in $work/sshd.
mkdir -p "$work/home/UserPref" "$work/userhome/.ssh" "$work/local"
export ZELVANE_HOME="$work/home"
export HOME="$work/userhome"
cp "$work/sshd/known_hosts" "$HOME/.ssh/known_hosts"
printf '[Calculation]\nJM Idle Seconds=1\n' > "$work/home/UserPref/zvset.ini"
: > "$ZELVANE_HOME/UserPref/zelvan_profile.ini"
n=1
profile() { # name, queue, then extra key lines
  local name="$1" queue="$2"; shift 2
  {
    printf '[Profile%s]\nName=%s\nHostname=127.0.0.1\nLogin ID=%s\nSSH Port=%s\nQueue=%s\nSolver=mopac\n' \
      "$n" "$name" "$(id -un)" "$port" "$queue"
    printf 'Remote Directory for Project=%s\n' "$work/remote root"
    printf '%s\n' "$@"
  } >> "$ZELVANE_HOME/UserPref/zelvan_profile.ini"
  n=$((n + 1))
}
printf '3\nwater\nO 0 0 0\nH 1.0 0 0\nH -0.3 0.9 0\n' > "$work/local/water.xyz"
