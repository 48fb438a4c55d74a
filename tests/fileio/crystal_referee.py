"""Reference reading of CIF and POSCAR files by pymatgen, for the reader tests.

Prints one line per file: name, atom count (every species of a site counts
once), the element counts, a b c alpha beta gamma of the conventional cell and
the space-group number the file declares (0 when none); "name ERROR text" when
pymatgen cannot read it.
"""
import sys
import warnings

warnings.filterwarnings("ignore")
from pymatgen.io.cif import CifParser  # noqa: E402
from pymatgen.io.vasp import Poscar  # noqa: E402
from pymatgen.symmetry.groups import SpaceGroup  # noqa: E402


def declared(path):
    parser = CifParser(path)
    for block in parser.as_dict().values():
        if "_atom_site_fract_x" not in block:
            continue
        for key in ("_space_group_IT_number", "_space_group.IT_number", "_symmetry_Int_Tables_number"):
            if key in block:
                return int(block[key])
        for key in ("_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"):
            if key in block:
                return SpaceGroup(block[key]).int_number
    return 0


for path in sys.argv[1:]:
    try:
        if path.endswith(".cif"):
            s = CifParser(path).get_structures(primitive=False)[0]
            number = declared(path)
        else:
            s = Poscar.from_file(path).structure
            number = 0
        counts = {}
        for site in s:
            for sp in site.species:
                counts[sp.symbol] = counts.get(sp.symbol, 0) + 1
        lat = s.lattice
        print(path, sum(counts.values()), ",".join("%s:%d" % kv for kv in sorted(counts.items())),
              " ".join("%.6f" % x for x in lat.abc + lat.angles), number)
    except Exception as e:  # noqa: BLE001
        print(path, "ERROR", str(e).replace("\n", " "))
