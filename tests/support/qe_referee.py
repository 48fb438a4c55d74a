#!/usr/bin/python3
"""Reads every pw.x output (".out", ".pwout") of the given folders through
"zelvane FILE -json OUT -s" and compares the JSON with what ASE's reader gives
for the same file (index=":"): the energy of every ionic step, the final
positions, cell and forces, and the number of steps. Prints one line per
difference; exit status 1 when any, 77 without ASE.
    qe_referee.py ZELVANE FOLDER..."""
import glob
import json
import os
import subprocess
import sys
import tempfile

try:
    import ase.io
    import numpy as np
    from ase.units import create_units
except ImportError:
    print("ASE not installed")
    sys.exit(77)

failures = []


def fail(path, what):
    failures.append(f"{os.path.basename(path)}: {what}")


def close(path, what, ours, theirs, tol):
    ours = np.asarray(ours, dtype=float)
    theirs = np.asarray(theirs, dtype=float)
    if ours.shape != theirs.shape:
        fail(path, f"{what}: shape {ours.shape} vs ASE {theirs.shape}")
    elif not np.allclose(ours, theirs, atol=tol, rtol=0):
        fail(path, f"{what}: differs by up to {np.max(np.abs(ours - theirs)):g}")


def run_zelvane(zelvane, path, home):
    out = os.path.join(home, "result.json")
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ, ZELVANE_HOME=home)
    env.pop("DISPLAY", None)
    proc = subprocess.run([zelvane, path, "-json", out, "-s"], env=env, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0 or not os.path.exists(out):
        fail(path, f"zelvane failed ({proc.returncode}): {proc.stdout.strip()} {proc.stderr.strip()}")
        return None
    with open(out) as f:
        return json.load(f)


def compare(path, ours, images):
    last = images[-1]
    # ASE reports eV through the 2006 constants; the file's "!" lines are Ry.
    ry = create_units("2006")["Ry"]
    theirs_ry = [a.get_potential_energy() / ry for a in images]
    close(path, "energies", [2 * e for e in ours.get("energies", [])], theirs_ry, 1e-6)
    if ours.get("final_energy") is None or abs(2 * ours["final_energy"] - theirs_ry[-1]) > 1e-6:
        fail(path, f"final energy {ours.get('final_energy')} vs ASE {theirs_ry[-1] / 2}")
    symbols = [a[0] for a in ours["atoms"]]
    if symbols != last.get_chemical_symbols():
        fail(path, f"elements {symbols} vs ASE {last.get_chemical_symbols()}")
    # Bohr differs between the two sets of constants in the 8th digit.
    close(path, "final positions", [a[1:] for a in ours["atoms"]], last.positions, 1e-5)
    close(path, "final cell", ours.get("cell", []), last.cell[:], 1e-5)
    try:
        forces = last.get_forces()
    except Exception:
        forces = None
    if forces is not None:
        close(path, "final forces", ours.get("forces", []), forces, 1e-5)
    if ours.get("frames") != len(images):
        fail(path, f"frames {ours.get('frames')} vs ASE {len(images)}")


def main():
    zelvane = sys.argv[1]
    files = []
    for folder in sys.argv[2:]:
        files += sorted(glob.glob(os.path.join(folder, "*.out")) + glob.glob(os.path.join(folder, "*.pwout")))
    if not files:
        print("no fixtures")
        return 1
    with tempfile.TemporaryDirectory() as home:
        for path in files:
            ours = run_zelvane(zelvane, path, home)
            if ours is None:
                continue
            try:
                images = ase.io.read(path, format="espresso-out", index=":")
            except Exception as e:
                fail(path, f"ASE cannot read it: {e}")
                continue
            compare(path, ours, images)
    for line in failures:
        print(line)
    print(f"{len(files)} files, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
