#!/usr/bin/python3
"""Reads every pw.x output (".out", ".pwout") of the given folders through
"zelvane FILE -json OUT -s" and compares the JSON with what ASE's reader gives
for the same file (index=":"): the energy of every ionic step, the final
positions, cell and forces, and the number of steps. Prints one line per
difference; exit status 1 when any, 77 without ASE.
    qe_referee.py ZELVANE FOLDER..."""
import sys

try:
    import ase.io
    from ase.units import create_units
    from referee import Referee
except ImportError:
    print("ASE not installed")
    sys.exit(77)

referee = Referee("ASE")
fail = referee.fail
close = referee.close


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


def read(path):
    images = ase.io.read(path, format="espresso-out", index=":")
    if not images:
        raise ValueError("no steps")
    return images


if __name__ == "__main__":
    sys.exit(referee.run((".out", ".pwout"), read, compare))
