"""pymatgen's SlabGenerator as the referee for the program's slabs.

Usage: slab_referee.py CIF H K L SIZE MODE NA NB
Prints the atom count of the first slab repeated NA x NB in the plane and its
thickness along the surface normal, in angstrom.
"""
import sys
import warnings

warnings.filterwarnings("ignore")
import numpy as np  # noqa: E402
from pymatgen.core import Structure  # noqa: E402
from pymatgen.core.surface import SlabGenerator  # noqa: E402

cif, h, k, l, size, mode, na, nb = sys.argv[1:]
structure = Structure.from_file(cif)
slab = SlabGenerator(structure, (int(h), int(k), int(l)), float(size), 10.0, center_slab=True,
                     in_unit_planes=mode == "num").get_slabs()[0]
normal = np.cross(slab.lattice.matrix[0], slab.lattice.matrix[1])
normal /= np.linalg.norm(normal)
heights = slab.cart_coords @ normal
print(len(slab) * int(na) * int(nb), "%.6f" % (heights.max() - heights.min()))
