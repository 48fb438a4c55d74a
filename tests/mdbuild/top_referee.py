# Prints what ParmEd reads from a GROMACS topology: atoms, total charge, then
# each molecule kind as "name count". Arguments: GROMACS top folder, file.
import sys
import parmed.gromacs as gromacs

gromacs.GROMACS_TOPDIR = sys.argv[1]
top = gromacs.GromacsTopologyFile(sys.argv[2])
print(len(top.atoms), round(sum(a.charge for a in top.atoms), 4))
# split() groups identical molecules in order of first appearance; the
# molecule types are listed in the same order.
for name, (_, copies) in zip(top.molecules.keys(), top.split()):
    print(name, copies if isinstance(copies, int) else len(copies))
