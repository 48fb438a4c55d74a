# Shared by the Open Babel comparisons; sourced, not run.

# Best wall-clock time of three runs of a command, in microseconds; the last
# run's output is left in $work/last.log.
best_time() {
    local best=0 start end elapsed
    for _ in 1 2 3; do
        start=${EPOCHREALTIME/./}
        "$@" > "$work/last.log" 2>&1
        end=${EPOCHREALTIME/./}
        elapsed=$((end - start))
        if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    done
    echo "$best"
}

# Prints the comparison; fails when Zelvane is less than target times faster.
#   compare <what> <Open Babel us> <Zelvane us> <target>
compare() {
    awk -v w="$1" -v o="$2" -v z="$3" -v t="$4" 'BEGIN {
        printf "%s: Open Babel %.3f s, Zelvane %.3f s: Zelvane %.1fx faster (target at least %dx)\n", w, o / 1e6, z / 1e6, o / z, t
        exit (o / z >= t) ? 0 : 1
    }'
}

require_obabel() {
    command -v obabel > /dev/null || {
        echo "obabel not found: apt-get install -y --no-install-recommends openbabel" >&2
        exit 2
    }
}

# Checks the benchmark program and obabel, then makes the scratch folder
# $work, removed when the script ends.
#   prepare <benchmark program>
prepare() {
    [ -x "$1" ] || { echo "$1 not found: build the benchmarks first" >&2; exit 2; }
    require_obabel
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}
