/*
 * Converts between pw.x's Bravais-lattice form (ibrav with six celldm values) and explicit cell
 * vectors. QELatticeVectors builds the three vectors in bohr for each supported ibrav.
 * DetectQELattice works the other way by trial: for each of a fixed list of lattices, Candidate
 * derives celldm from the cell's edge lengths, QELatticeVectors rebuilds the vectors, and
 * SameShape accepts the first whose lengths, angles and handedness agree. QECelldmText then writes
 * the celldm entries of a lattice for an input file.
 */
#include "solvers/QELattice.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Edge lengths agree when they differ by less than this fraction of the given cell's edge; for a
// 10 bohr edge that allows 1e-4 bohr.
constexpr double kLengthTol = 1e-5; // relative
constexpr double kAngleTol = 1e-3;  // degrees

RVector3 Cross(const RVector3& a, const RVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const RVector3& v) { return std::sqrt(v * v); }

// The cosine is clamped to [-1, 1] so that rounding on nearly parallel vectors cannot push acos
// out of its domain and give NaN.
double Angle(const RVector3& a, const RVector3& b)
{
    return std::acos(std::clamp((a * b) / (Length(a) * Length(b)), -1.0, 1.0)) * PhysConst::kRadToDeg;
}

// Compares edge lengths in order, then the angles of the pairs (b,c), (a,c) and (a,b), then the
// sign of the triple product. Because only lengths and angles are compared, a rotated copy of the
// cell matches, but its mirror image does not.
bool SameShape(const std::array<RVector3, 3>& a, const std::array<RVector3, 3>& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(Length(a[i]) - Length(b[i])) > kLengthTol * Length(a[i])) return false;
    const int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (const auto& p : pairs)
        if (std::abs(Angle(a[p[0]], a[p[1]]) - Angle(b[p[0]], b[p[1]])) > kAngleTol) return false;
    // The sign of a·(b×c) gives the handedness. A flat cell has a zero product, which counts as
    // not positive.
    const double da = a[0] * Cross(a[1], a[2]);
    const double db = b[0] * Cross(b[1], b[2]);
    return (da > 0) == (db > 0);
}

// The values of the relevant celldm for ibrav from a cell's lengths (bohr).
RQELattice Candidate(int ibrav, double a, double b, double c)
{
    RQELattice l;
    l.ibrav = ibrav;
    switch (ibrav) {
    // The fcc primitive vectors have length a/√2, so celldm(1) is the edge times √2; for example,
    // a 5 bohr edge gives about 7.071 bohr.
    case 2: l.celldm[0] = a * std::sqrt(2.0); break;
    case 3:
    // The bcc primitive vectors have length a·√3/2, so celldm(1) = 2·edge/√3.
    case -3: l.celldm[0] = 2 * a / std::sqrt(3.0); break;
    case 4:
    // For hexagonal and tetragonal cells only a and c/a are free; the angle between a and b is
    // fixed by the vectors QELatticeVectors builds, so SameShape decides whether it fits.
    case 6:
        l.celldm[0] = a;
        l.celldm[2] = c / a;
        break;
    case 8:
        l.celldm[0] = a;
        l.celldm[1] = b / a;
        l.celldm[2] = c / a;
        break;
    // Cubic (ibrav 1) needs celldm(1) alone.
    default: l.celldm[0] = a;
    }
    return l;
}

} // namespace

// celldm(2) and celldm(3) are read as the ratios b/a and c/a, and celldm(4) to celldm(6) as
// cosines, in the way each case uses them. The test !(a > 0) also rejects NaN.
std::optional<std::array<RVector3, 3>> QELatticeVectors(const RQELattice& lattice)
{
    const auto& d = lattice.celldm;
    const double a = d[0];
    if (!(a > 0)) return std::nullopt;
    const double ba = d[1], ca = d[2];
    using V = RVector3;
    switch (lattice.ibrav) {
    case 1: return std::array<V, 3>{V{a, 0, 0}, V{0, a, 0}, V{0, 0, a}};
    case 2: return std::array<V, 3>{V{-a / 2, 0, a / 2}, V{0, a / 2, a / 2}, V{-a / 2, a / 2, 0}};
    case 3: return std::array<V, 3>{V{a / 2, a / 2, a / 2}, V{-a / 2, a / 2, a / 2}, V{-a / 2, -a / 2, a / 2}};
    case -3: return std::array<V, 3>{V{-a / 2, a / 2, a / 2}, V{a / 2, -a / 2, a / 2}, V{a / 2, a / 2, -a / 2}};
    case 4: return std::array<V, 3>{V{a, 0, 0}, V{-a / 2, a * std::sqrt(3.0) / 2, 0}, V{0, 0, a * ca}};
    case 5:
    case -5: {
        const double cg = d[3];
        // Trigonal: tx, ty and tz come from the cosine of the angle between the vectors; the ibrav
        // -5 form reuses them about the cube diagonal with length a/√3.
        const double tx = std::sqrt((1 - cg) / 2), ty = std::sqrt((1 - cg) / 6), tz = std::sqrt((1 + 2 * cg) / 3);
        if (lattice.ibrav == 5) return std::array<V, 3>{V{a * tx, -a * ty, a * tz}, V{0, 2 * a * ty, a * tz}, V{-a * tx, -a * ty, a * tz}};
        const double ap = a / std::sqrt(3.0), u = tz - 2 * std::sqrt(2.0) * ty, v = tz + std::sqrt(2.0) * ty;
        return std::array<V, 3>{V{ap * u, ap * v, ap * v}, V{ap * v, ap * u, ap * v}, V{ap * v, ap * v, ap * u}};
    }
    case 6: return std::array<V, 3>{V{a, 0, 0}, V{0, a, 0}, V{0, 0, a * ca}};
    case 7: return std::array<V, 3>{V{a / 2, -a / 2, a * ca / 2}, V{a / 2, a / 2, a * ca / 2}, V{-a / 2, -a / 2, a * ca / 2}};
    case 8: return std::array<V, 3>{V{a, 0, 0}, V{0, a * ba, 0}, V{0, 0, a * ca}};
    case 9: return std::array<V, 3>{V{a / 2, a * ba / 2, 0}, V{-a / 2, a * ba / 2, 0}, V{0, 0, a * ca}};
    case -9: return std::array<V, 3>{V{a / 2, -a * ba / 2, 0}, V{a / 2, a * ba / 2, 0}, V{0, 0, a * ca}};
    case 10: return std::array<V, 3>{V{a / 2, 0, a * ca / 2}, V{a / 2, a * ba / 2, 0}, V{0, a * ba / 2, a * ca / 2}};
    case 11:
        return std::array<V, 3>{V{a / 2, a * ba / 2, a * ca / 2}, V{-a / 2, a * ba / 2, a * ca / 2},
                                V{-a / 2, -a * ba / 2, a * ca / 2}};
    case 12: {
        const double cg = d[3], sg = std::sqrt(1 - cg * cg);
        return std::array<V, 3>{V{a, 0, 0}, V{a * ba * cg, a * ba * sg, 0}, V{0, 0, a * ca}};
    }
    case -12: {
        const double cb = d[4], sb = std::sqrt(1 - cb * cb);
        return std::array<V, 3>{V{a, 0, 0}, V{0, a * ba, 0}, V{a * ca * cb, 0, a * ca * sb}};
    }
    case 13: {
        const double cg = d[3], sg = std::sqrt(1 - cg * cg);
        return std::array<V, 3>{V{a / 2, 0, -a * ca / 2}, V{a * ba * cg, a * ba * sg, 0}, V{a / 2, 0, a * ca / 2}};
    }
    case 14: {
        const double cosa = d[3], cosb = d[4], cosg = d[5], sg = std::sqrt(1 - cosg * cosg);
        // term is 1 + 2cosα·cosβ·cosγ − cos²α − cos²β − cos²γ, the squared volume per a·b·c. A
        // value of zero or less means the three angles form no cell, and sg = 0 would divide by
        // zero in the third vector.
        const double term = 1 + 2 * cosa * cosb * cosg - cosa * cosa - cosb * cosb - cosg * cosg;
        if (term <= 0 || sg <= 0) return std::nullopt;
        return std::array<V, 3>{V{a, 0, 0}, V{a * ba * cosg, a * ba * sg, 0},
                                V{a * ca * cosb, a * ca * (cosa - cosb * cosg) / sg, a * ca * std::sqrt(term) / sg}};
    }
    default: return std::nullopt;
    }
}

std::optional<RQELattice> DetectQELattice(const std::array<RVector3, 3>& cell)
{
    // The cell arrives in angstrom, but celldm lengths and the comparison are in bohr.
    const double toBohr = DerivedConstants().aInBohr;
    std::array<RVector3, 3> bohr;
    for (int i = 0; i < 3; ++i) bohr[i] = cell[i] * toBohr;
    const double a = Length(bohr[0]), b = Length(bohr[1]), c = Length(bohr[2]);
    if (!(a > 0 && b > 0 && c > 0)) return std::nullopt;
    // Cubic is tried before tetragonal and orthorhombic. As a result, a cube is reported as ibrav
    // 1, not as ibrav 6 or 8 with ratios of 1. The first match wins.
    for (const int ibrav : {1, 2, 3, -3, 4, 6, 8}) {
        const RQELattice candidate = Candidate(ibrav, a, b, c);
        const auto vectors = QELatticeVectors(candidate);
        if (vectors && SameShape(bohr, *vectors)) return candidate;
    }
    return std::nullopt;
}

// celldm(1) is always written. Later entries are skipped when they are zero, so an ibrav 6 lattice
// gives celldm(1) and celldm(3), separated by one blank, each followed by a comma.
std::string QECelldmText(const RQELattice& lattice)
{
    std::string text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && lattice.celldm[static_cast<size_t>(i)] == 0) continue;
        if (!text.empty()) text += " ";
        text += "celldm(" + std::to_string(i + 1) + ") = " + FormatFixed(lattice.celldm[static_cast<size_t>(i)], 9) + ",";
    }
    return text;
}
