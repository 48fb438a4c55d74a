"""pymatgen's make_supercell as the referee for the program's supercells.

Reads from the file named on the command line: "na nb nc", then two
structures, the input and the program's supercell, each as nine cell numbers
(a, b, c by rows), an atom count and "element x y z" lines (Cartesian).
Prints "OK" when the program's supercell has pymatgen's cell and the same
atoms (positions compared modulo the new cell), else what differs.
"""
import sys
import warnings

warnings.filterwarnings("ignore")
import numpy as np  # noqa: E402
from pymatgen.core import Lattice, Structure  # noqa: E402


def read_structure(tokens):
    cell = np.array([float(next(tokens)) for _ in range(9)]).reshape(3, 3)
    n = int(next(tokens))
    species, coords = [], []
    for _ in range(n):
        species.append(next(tokens))
        coords.append([float(next(tokens)) for _ in range(3)])
    return Structure(Lattice(cell), species, coords, coords_are_cartesian=True)


def main():
    tokens = iter(open(sys.argv[1]).read().split())
    counts = [int(next(tokens)) for _ in range(3)]
    given = read_structure(tokens)
    ours = read_structure(tokens)
    ref = given.copy()
    ref.make_supercell(counts)
    if not np.allclose(ref.lattice.matrix, ours.lattice.matrix, atol=1e-6):
        print("MISMATCH cell", ref.lattice.matrix.tolist(), ours.lattice.matrix.tolist())
        return
    if len(ref) != len(ours):
        print("MISMATCH count", len(ref), len(ours))
        return
    used = set()
    for site in ours:
        d = ref.lattice.get_all_distances(np.array([site.frac_coords]), ref.frac_coords)[0]
        for k in np.argsort(d):
            if d[k] > 1e-4:
                print("MISMATCH atom", site.species_string, site.coords.tolist())
                return
            if k not in used and ref[int(k)].species_string == site.species_string:
                used.add(k)
                break
    print("OK")


main()
