#!/bin/bash
# Reading a trajectory of 100 000 atoms x 100 frames, whole pass, against
# MDAnalysis in the same run: the XTC file (MDAnalysis writes it), compared as
# a pass that keeps no frame, as MDAnalysis iterates (the read that keeps
# every frame for the animation is printed beside it), and the
# same frames as one animated GRO file (which MDAnalysis reads only the first
# frame of, so the GRO comparison is per frame read). Reader times are taken
# inside each process, without start-up. Also prints the peak memory of
# reading the XTC against frames x atoms x 12 bytes plus the program's base.
#   bench/compare_mdanalysis_traj.sh [build folder, default build] [atoms] [frames]
set -euo pipefail

build=${1:-build}
atoms=${2:-100000}
frames=${3:-100}
bench="$build/bin/bench_traj"
python=/usr/bin/python3
source "$(dirname "$0")/timing.sh"
prepare "$bench" "$python"
"$python" -c "import MDAnalysis" 2> /dev/null || { echo "MDAnalysis not installed (python3-mdanalysis)" >&2; exit 2; }

"$python" - "$work/t.xtc" "$atoms" "$frames" <<'PY'
import sys, warnings
warnings.filterwarnings("ignore")
import numpy as np, MDAnalysis as mda
out, n, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = np.random.default_rng(1)
side = (n / 3 / 0.0334) ** (1 / 3)
o = rng.uniform(0, side, (n // 3 + 1, 3))
pos = np.repeat(o, 3, axis=0)[:n] + rng.normal(0, 0.6, (n, 3)) * (np.arange(n) % 3 != 0)[:, None]
u = mda.Universe.empty(n, trajectory=True)
with mda.Writer(out, n) as w:
    for f in range(frames):
        pos += rng.normal(0, 0.05, pos.shape)
        u.atoms.positions = pos.astype(np.float32)
        u.dimensions = [side, side, side, 90, 90, 90]
        u.trajectory.ts.time = float(f)
        w.write(u.atoms)
PY
"$bench" --xtc-to-gro "$work/t.xtc" "$work/t.gro"
echo "Files: XTC $(( $(stat -c %s "$work/t.xtc") / 1048576 )) MB, GRO $(( $(stat -c %s "$work/t.gro") / 1048576 )) MB"

mda_times=$("$python" - "$work/t.xtc" "$work/t.gro" "$atoms" <<'PY'
import sys, time, warnings
warnings.filterwarnings("ignore")
import MDAnalysis as mda
xtc, gro, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
best_x = best_g = 1e9
for _ in range(2):
    start = time.perf_counter()
    u = mda.Universe.empty(n, trajectory=True)
    u.load_new(xtc)
    for ts in u.trajectory:
        pass
    best_x = min(best_x, time.perf_counter() - start)
    start = time.perf_counter()
    g = mda.Universe(gro)
    best_g = min(best_g, time.perf_counter() - start)
print(best_x, len(u.trajectory), best_g, len(g.trajectory))
PY
)
read -r mda_xtc mda_xtc_frames mda_gro mda_gro_frames <<< "$mda_times"

best_read() { # mode file
    local best=1e9 t
    for _ in 1 2 3; do
        t=$("$bench" "$1" "$2" | tee "$work/last.log" | sed -E 's/.* in ([0-9.]+) s.*/\1/')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
    done
    echo "$best"
}
best_read --read "$work/t.xtc" > /dev/null; echo "Zelvane XTC, every frame kept: $(cat "$work/last.log")"
our_xtc=$(best_read --scan "$work/t.xtc"); echo "Zelvane XTC pass: $(cat "$work/last.log")"
our_gro=$(best_read --read "$work/t.gro"); echo "Zelvane GRO, every frame kept: $(cat "$work/last.log")"
our_frames=$frames

status=0
awk -v m="$mda_xtc" -v z="$our_xtc" -v f="$mda_xtc_frames" 'BEGIN {
    printf "XTC, %d frames: MDAnalysis %.3f s, Zelvane %.3f s: Zelvane %.2fx as fast (target at least 2x)\n", f, m, z, m / z
    exit (m / z >= 2) ? 0 : 1 }' || status=1
awk -v m="$mda_gro" -v mf="$mda_gro_frames" -v z="$our_gro" -v zf="$our_frames" 'BEGIN {
    printf "GRO: MDAnalysis %.3f s for %d frame(s), Zelvane %.3f s for %d frames: per frame Zelvane %.2fx as fast (target at least 10x)\n", m, mf, z, zf, (m / mf) / (z / zf)
    exit ((m / mf) / (z / zf) >= 10) ? 0 : 1 }' || status=1

base_kb=$(peak_kb "$bench" --idle)
xtc_kb=$(peak_kb "$bench" --read "$work/t.xtc")
awk -v b="$base_kb" -v x="$xtc_kb" -v n="$atoms" -v f="$frames" 'BEGIN {
    data = n * f * 12 / 1024
    printf "Peak memory reading the XTC: %.0f MB; base %.0f MB + frames x atoms x 12 bytes %.0f MB = %.0f MB: %.2fx (limit 1.5x)\n", x / 1024, b / 1024, data / 1024, (b + data) / 1024, x / (b + data)
    exit (x <= 1.5 * (b + data)) ? 0 : 1 }' || status=1
exit $status
