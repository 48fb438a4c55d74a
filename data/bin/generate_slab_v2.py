"""Surface slabs of a crystal, with pymatgen's SlabGenerator.

Usage: generate_slab_v2.py CIF H K L SIZE MODE CAXIS CONVHEX SUPERA SUPERB OUTPREFIX
  SIZE     slab thickness: layers when MODE is "num", angstrom when "ang"
  CAXIS    "yes": c as nearly normal to the surface as the lattice allows
  CONVHEX  "yes": start from the conventional standard cell (hexagonal
           settings of rhombohedral crystals)
  SUPERA, SUPERB  repetitions of each slab in the surface plane
Writes OUTPREFIX_slab1.cif, OUTPREFIX_slab2.cif, ... (one per termination)
and prints "num slab: n" then, per slab, "slab begin: f" and "slab end: f",
the lowest and highest fractional c of its atoms. Errors go to standard
error with exit status 1.
"""
import sys
import warnings

warnings.filterwarnings("ignore")


def yes(text):
    return text.strip().lower() in ("yes", "y", "true", "1")


def main(argv):
    if len(argv) != 12:
        sys.stderr.write("ERROR: expected 11 arguments\n")
        return 1
    cif, h, k, l, size, mode, caxis, convhex, supera, superb, prefix = argv[1:]
    from pymatgen.core import Structure
    from pymatgen.core.surface import SlabGenerator
    from pymatgen.io.cif import CifWriter
    from pymatgen.symmetry.analyzer import SpacegroupAnalyzer

    structure = Structure.from_file(cif)
    if yes(convhex):
        structure = SpacegroupAnalyzer(structure).get_conventional_standard_structure()
    miller = (int(h), int(k), int(l))
    if miller == (0, 0, 0):
        sys.stderr.write("ERROR: Miller indices are all zero\n")
        return 1
    in_layers = mode.strip().lower() == "num"
    thickness = float(size)
    # Vacuum of the candidates only; the final length along c is set later.
    vacuum = thickness if in_layers else max(thickness, 10.0)
    generator = SlabGenerator(structure, miller, thickness, vacuum, center_slab=True, in_unit_planes=in_layers,
                              max_normal_search=max(abs(i) for i in miller) if yes(caxis) else None)
    slabs = generator.get_slabs()
    print("num slab: %d" % len(slabs))
    for n, slab in enumerate(slabs, start=1):
        slab.make_supercell([int(supera), int(superb), 1])
        z = [site.frac_coords[2] for site in slab]
        print("slab begin: %.10f" % min(z))
        print("slab end: %.10f" % max(z))
        CifWriter(slab).write_file("%s_slab%d.cif" % (prefix, n))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
