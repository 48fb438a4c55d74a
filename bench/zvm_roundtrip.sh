#!/usr/bin/env bash
# Native ".zvm" conversions of a large water box against the XYZ one, run
# by the batch program: best time and peak memory of three runs each, the
# ratios, and the heap the model itself holds.
#   bench/zvm_roundtrip.sh [build-dir] [atoms]
# Targets: a .zvm round trip (XYZ -> zvm -> XYZ) at most 2x the time of two
# XYZ -> XYZ runs; each .zvm step's peak within 1.3x of the XYZ step's peak.
set -euo pipefail

build=${1:-build}
atoms=${2:-1000000}
zelvane="$build/bin/zelvane"
model_bytes="$build/bin/bench_model_bytes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waters on a jittered cubic lattice, randomly turned, at liquid density.
python3 - "$atoms" > "$work/in.xyz" <<'PY'
import math, random, sys
n = int(sys.argv[1]) // 3
random.seed(7)
side = math.ceil(n ** (1 / 3))
out = [str(3 * n), "water box"]
for k in range(n):
    c = [3.1 * (k // side // side) , 3.1 * (k // side % side), 3.1 * (k % side)]
    c = [v + random.uniform(-0.3, 0.3) for v in c]
    a = random.uniform(0, 2 * math.pi)
    h1 = [0.9572 * math.cos(a), 0.9572 * math.sin(a), 0.0]
    h2 = [0.9572 * math.cos(a + 1.824), 0.9572 * math.sin(a + 1.824), 0.0]
    out.append("O %.5f %.5f %.5f" % tuple(c))
    out.append("H %.5f %.5f %.5f" % tuple(p + q for p, q in zip(c, h1)))
    out.append("H %.5f %.5f %.5f" % tuple(p + q for p, q in zip(c, h2)))
print("\n".join(out))
PY

# Best of three: "<seconds> <peak KB>".
best() {
    local best_s="" best_kb=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/time" "$zelvane" "$@" -s > "$work/last.log" 2>&1
        read -r s kb < "$work/time"
        if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
        if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
    done
    echo "$best_s $best_kb"
}

read -r xyz_s xyz_kb <<< "$(best "$work/in.xyz" -outfile "$work/peer.xyz")"
read -r to_s to_kb <<< "$(best "$work/in.xyz" -outfile "$work/out.zvm")"
read -r back_s back_kb <<< "$(best "$work/out.zvm" -outfile "$work/back.xyz")"
"$model_bytes" "$work/in.xyz" > "$work/model.txt"
model=$(awk '/^model_bytes/ { print $2 }' "$work/model.txt")

awk -v n="$atoms" -v xs="$xyz_s" -v xk="$xyz_kb" -v ts="$to_s" -v tk="$to_kb" -v bs="$back_s" -v bk="$back_kb" \
    -v m="$model" -v zb="$(stat -c %s "$work/out.zvm")" 'BEGIN {
    mb = 1024
    printf "%d atoms (.zvm file %.0f MB)\n", n, zb / 1e6
    printf "  XYZ -> XYZ  %6.2f s  %7.0f MB\n", xs, xk / mb
    printf "  XYZ -> zvm  %6.2f s  %7.0f MB\n", ts, tk / mb
    printf "  zvm -> XYZ  %6.2f s  %7.0f MB\n", bs, bk / mb
    printf "model heap %.0f MB, %.0f bytes per atom\n", m / 1e6, m / n
    rt = (ts + bs) / (2 * xs)
    printf "round trip time vs two XYZ runs: %.2fx (target <= 2)\n", rt
    pt = tk / xk; pb = bk / xk
    printf "peak vs XYZ -> XYZ: to zvm %.2fx, from zvm %.2fx (target <= 1.3)\n", pt, pb
    printf "peak vs model heap: to zvm %.2fx, from zvm %.2fx, XYZ peer %.2fx\n", tk * 1024 / m, bk * 1024 / m, xk * 1024 / m
    exit (rt <= 2 && pt <= 1.3 && pb <= 1.3) ? 0 : 1
}'
sed -n '4,$p' "$work/model.txt"
