#!/usr/bin/env python3
"""Writes what MDAnalysis reads from a trajectory, for the referee tests.

    mda_dump.py OUT TRAJECTORY [TOPOLOGY]

OUT.txt: "atoms frames", then per frame "time a b c alpha beta gamma"
(time "nan" when the reader gives none, box zeros when there is none);
OUT.f32: all positions, frame after frame, float32 little-endian, in Å.
"""
import sys
import warnings

import numpy as np

warnings.filterwarnings("ignore")
import MDAnalysis as mda  # noqa: E402

out, traj = sys.argv[1], sys.argv[2]
u = mda.Universe(sys.argv[3], traj) if len(sys.argv) > 3 else mda.Universe(traj)
with open(out + ".txt", "w") as text, open(out + ".f32", "wb") as raw:
    text.write(f"{u.atoms.n_atoms} {len(u.trajectory)}\n")
    for ts in u.trajectory:
        try:
            time = ts.time
        except Exception:
            time = float("nan")
        box = ts.dimensions if ts.dimensions is not None else np.zeros(6)
        text.write(" ".join(repr(float(v)) for v in [time, *box]) + "\n")
        raw.write(np.ascontiguousarray(ts.positions, dtype="<f4").tobytes())
