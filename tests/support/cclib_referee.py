#!/usr/bin/python3
"""Reads every quantum-chemistry output (".out", ".log") of the given folders
through "zelvane FILE -json OUT -s" and compares the JSON with what cclib reads
from the same file, converted to the JSON's units (hartree, eV) and atom order.
Prints one line per difference; exit status 1 when any, 77 without cclib.
    cclib_referee.py ZELVANE FOLDER..."""
import sys

try:
    import cclib
    import numpy as np
    from cclib.parser.utils import convertor
    from referee import Referee
except ImportError:
    print("cclib not installed")
    sys.exit(77)

referee = Referee("cclib")
fail = referee.fail
close = referee.close

# Where cclib reads a program's output differently on purpose or by mistake:
# the JSON key its list matches instead of the usual one, or None for a value
# it cannot be compared on.
#  nwchem: cclib keeps one SCF energy per optimisation step (our frame
#  energies), counts the converged geometry printed again as a step, and takes
#  the electrons per atom of the Mulliken table for the charge.
CCLIB_READS = {
    "nwchem": {"scfenergies": "frame_energies", "frames": None, "mulliken": None},
}


def reads(ours, what, default):
    return CCLIB_READS.get(ours.get("program"), {}).get(what, default)


def hartree(values):
    return [convertor(v, "eV", "hartree") for v in values]


def compare(path, ours, data):
    numbers = [a[0] for a in ours["atoms"]]
    coords = [a[1:] for a in ours["atoms"]]
    symbols = [cclib.parser.utils.PeriodicTable().element[n] for n in data.atomnos]
    if numbers != symbols:
        fail(path, f"elements {numbers} vs cclib {symbols}")
    close(path, "final geometry", coords, data.atomcoords[-1], 1e-5)
    if ours.get("charge") != data.charge or ours.get("multiplicity") != data.mult:
        fail(path, f"charge/multiplicity {ours.get('charge')}/{ours.get('multiplicity')} vs {data.charge}/{data.mult}")
    if hasattr(data, "mpenergies"):
        close(path, "MP2 energies", ours.get("energies", []), hartree(data.mpenergies[:, -1]), 1e-6)
    elif hasattr(data, "scfenergies"):
        key = reads(ours, "scfenergies", "energies")
        close(path, "SCF energies", ours.get(key, []), hartree(data.scfenergies), 1e-6)
    if hasattr(data, "vibfreqs"):
        close(path, "frequencies", ours.get("frequencies", []), data.vibfreqs, 1e-4)
    if hasattr(data, "vibirs"):
        # cclib converts Debye^2/(amu A^2) with 42.255, we with 42.2561 km/mol
        close(path, "IR intensities", ours.get("ir_intensities", []), data.vibirs, 1e-4, 1e-4)
    if hasattr(data, "vibramans"):
        close(path, "Raman activities", ours.get("raman_activities", []), data.vibramans, 1e-4)
    if hasattr(data, "etenergies"):
        states = ours.get("excited_states", [])
        close(path, "excitation energies", [s["ev"] for s in states], [convertor(e, "wavenumber", "eV") for e in data.etenergies], 2e-3)
        close(path, "oscillator strengths", [s["f"] for s in states], data.etoscs, 1e-4)
        if hasattr(data, "etsyms"):
            # cclib names only the symmetry for some programs ("BU" for "Singlet-BU")
            labels = [s["label"] if "-" in t else s["label"].split("-", 1)[-1] for s, t in zip(states, data.etsyms)]
            if labels != list(data.etsyms):
                fail(path, f"state labels {[s['label'] for s in states]} vs {list(data.etsyms)}")
    for kind, values in getattr(data, "atomcharges", {}).items():
        if kind in ("mulliken", "esp", "natural") and reads(ours, kind, kind):
            close(path, f"{kind} charges", ours.get("charges", {}).get(kind, []), values, 1e-6)
    if hasattr(data, "nmrtensors"):
        iso = [np.trace(data.nmrtensors[i]["total"]) / 3 for i in sorted(data.nmrtensors)]
        close(path, "NMR isotropic", ours.get("nmr_isotropic", []), iso, 1e-3)
    if reads(ours, "frames", "frames") and ours.get("frames") != len(data.atomcoords):
        fail(path, f"frames {ours.get('frames')} vs cclib {len(data.atomcoords)}")


def read(path):
    data = cclib.io.ccread(path)
    if data is None:
        raise ValueError("no parser for this file")
    return data


if __name__ == "__main__":
    sys.exit(referee.run((".out", ".log"), read, compare))
