import sys
from pymatgen.io.cif import CifWriter, CifParser
CifWriter(CifParser(sys.argv[1]).get_structures(primitive=False)[0]).write_file(sys.argv[2])
