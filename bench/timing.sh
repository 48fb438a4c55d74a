# Shared by the comparisons with other programs; sourced, not run.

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

# Peak resident memory of one run of a command, in KB.
peak_kb() {
    /usr/bin/time -f "%M" -o "$work/peak" "$@" > /dev/null 2>&1
    cat "$work/peak"
}

# Prints the comparison; fails when Zelvane is less than target times faster.
#   compare <what> <peer us> <Zelvane us> <target> [peer name, default Open Babel]
compare() {
    awk -v w="$1" -v o="$2" -v z="$3" -v t="$4" -v p="${5:-Open Babel}" 'BEGIN {
        printf "%s: %s %.3f s, Zelvane %.3f s: Zelvane %.2fx as fast (target at least %gx)\n", w, p, o / 1e6, z / 1e6, o / z, t
        exit (o / z >= t) ? 0 : 1
    }'
}

# Checks the benchmark program and the peer program, then makes the scratch
# folder $work, removed when the script ends. Zelvane runs silent against a
# home in $work, set here once: an env in a timed command would charge one
# more program start to Zelvane.
#   prepare <benchmark program> [peer program, default obabel]
prepare() {
    [ -x "$1" ] || { echo "$1 not found: build the benchmarks first" >&2; exit 2; }
    command -v "${2:-obabel}" > /dev/null || {
        echo "${2:-obabel} not found: bash scripts/install-deps.sh installs it" >&2
        exit 2
    }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home"
    unset DISPLAY
    export ZELVANE_HOME="$work/home"
}
