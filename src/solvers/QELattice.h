#pragma once
#include "model/Vector3.h"

#include <array>
#include <optional>
#include <string>

// pw.x's Bravais lattices: "ibrav" with its six "celldm" values (lengths in
// bohr, ratios and cosines as pw.x defines them).
struct RQELattice {
    int ibrav = 0;
    std::array<double, 6> celldm{}; // celldm(1)..celldm(6)
};

// The three cell vectors (bohr) pw.x builds for a lattice; nothing for an
// ibrav it does not know or a celldm(1) that is not positive.
std::optional<std::array<RVector3, 3>> QELatticeVectors(const RQELattice& lattice);

// The lattice among the cubic, fcc, bcc, hexagonal, tetragonal and
// orthorhombic ones whose cell has the shape and handedness of the given
// vectors (angstrom), so that the same crystal coordinates describe the same
// structure; nothing when only the free form (ibrav 0) fits.
std::optional<RQELattice> DetectQELattice(const std::array<RVector3, 3>& cell);

// The "celldm(i) = value," entries a lattice needs, on one line.
std::string QECelldmText(const RQELattice& lattice);
