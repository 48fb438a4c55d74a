/*
 * Adds hydrogens to heavy atoms of the main model, each as an appended atom, a single bond and a
 * Z-matrix row. TBondIndex lists each atom's neighbours at the periodic image beside it and grows
 * as hydrogens are appended. THydrogenAdder places them from a hydride geometry, the point
 * opposite three neighbours, or Z-matrix rows built by Plan. CountByValence and CountByCharge
 * decide how many each atom needs in AddHAllC, and the per-atom entry points first delete an
 * atom's hydrogens with DeleteHydrogensOf, which keeps listed indices in step. The adding entry
 * points require a complete Z-matrix and warn without one.
 */
#include "model/EditHydrogen.h"
#include "model/AtomParam.h"
#include "model/DebugLog.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"
#include "model/ZMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kNeedZMatrix =
    "Generate Z-Matrix in advence by [Edit]-[Automatically Adjust Atoms/Bonds]-[Regenerate Z-Matrix].";

// The H-X-H angle for a hydride of any element but O and S.
constexpr double kTetrahedral = 109.47;
constexpr double kLongConjugatedCC = 1.44;
// Shortest C-C distances outside this range mean wrong units or a drawing.
constexpr double kMinSaneCC = 1.0, kMaxSaneCC = 2.0;
// The shortest C-C distance AdjustCoord scales to.
constexpr double kRegularCC = 1.40;

double Rad(double degrees) { return degrees / PhysConst::kRadToDeg; }
double Deg(double radians) { return radians * PhysConst::kRadToDeg; }

bool IsHeavy(const RAtom& a) { return !a.IsHydrogen() && !a.IsDummy(); }

// Whether a bond makes its atoms unsaturated. Perception calls C-C bonds
// conjugated up to 1.473 A, which takes in the single bond from an sp3
// carbon to an aromatic ring or a triple bond (1.45-1.47 A).
bool IsMultiple(const RAtom& a, const RAtom& b, EBondType type, double dist)
{
    // Example: an aromatic 1.40 A conjugated C-C bond counts as multiple; a 1.46 A one does not.
    if (type == BOND_CONJUGATE && a.GetNumber() == 6 && b.GetNumber() == 6) return dist < kLongConjugatedCC;
    return type == BOND_DOUBLE || type == BOND_TRIPLE || type == BOND_CONJUGATE;
}

// A bonded atom as seen from the centre: its periodic image next to it.
struct RNeighbour {
    // -1 marks no atom, as in a row without a dihedral reference.
    int m_atom = -1;
    RVector3 m_position;
    EBondType m_type = BOND_SINGLE;
};

// The bonds of every atom, kept up to date while hydrogens are appended.
class TBondIndex {
public:
    explicit TBondIndex(const TMainModel& model) : m_model(model), m_bondsOf(model.GetBondsOfAtoms()) {}

    // Each non-red bond gives the other atom shifted by the bond's cell translation, added when i
    // is the first atom and subtracted otherwise. Example: a bond 1-2 with m_iPBCX = 1 places atom
    // 2 at p2 + a as seen from 1, and atom 1 at p1 - a as seen from 2.
    std::vector<RNeighbour> Neighbours(int i) const
    {
        std::vector<RNeighbour> all;
        for (const int k : m_bondsOf[static_cast<size_t>(i)]) {
            const RBond& b = m_model.m_Bonds[k];
            if (b.m_type == BOND_RED) continue;
            const auto& v = m_model.m_Cell.m_vector;
            const RVector3 shift = b.m_iPBCX * v[0] + b.m_iPBCY * v[1] + b.m_iPBCZ * v[2];
            const bool first = b.m_iAtom1 == i;
            const int other = first ? b.m_iAtom2 : b.m_iAtom1;
            const RVector3& p = m_model.m_Atoms[other].GetPosition();
            all.push_back({other, first ? p + shift : p - shift, b.m_type});
        }
        return all;
    }

    std::vector<RNeighbour> Heavy(int i) const
    {
        std::vector<RNeighbour> heavy = Neighbours(i);
        std::erase_if(heavy, [this](const RNeighbour& n) { return !IsHeavy(m_model.m_Atoms[n.m_atom]); });
        return heavy;
    }

    int HydrogenCount(int i) const
    {
        const auto all = Neighbours(i);
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [this](const RNeighbour& n) { return m_model.m_Atoms[n.m_atom].IsHydrogen(); }));
    }

    // Must follow the append of the bond to m_Bonds, since the last bond index is taken; the
    // resize makes room for a newly appended atom.
    void BondAdded(int atom1, int atom2)
    {
        m_bondsOf.resize(static_cast<size_t>(m_model.GetAtomCount()));
        const int k = m_model.GetBondCount() - 1;
        m_bondsOf[static_cast<size_t>(atom1)].push_back(k);
        m_bondsOf[static_cast<size_t>(atom2)].push_back(k);
    }

private:
    const TMainModel& m_model;
    // Bond indices per atom. Deleting atoms makes them stale, so each user builds the index after
    // its deletions.
    std::vector<std::vector<int>> m_bondsOf;
};

// A Z-matrix row for a new hydrogen; a reference at or past `firstNew` is an
// earlier new hydrogen, whose position is read when the row is placed.
struct RRow {
    // a is the angle reference and r the dihedral reference for a hydrogen on the row's centre
    // atom.
    RNeighbour a, r;
    double length = 0.0, angle = 0.0, dihedral = 0.0;
};

class THydrogenAdder {
public:
    explicit THydrogenAdder(TMainModel& model) : m_model(model), m_index(model) {}

    const TBondIndex& Index() const { return m_index; }

    // Appends n hydrogens on atom i; false when its heavy neighbours leave no room.
    bool Add(int i, int n)
    {
        const std::vector<RNeighbour> heavy = m_index.Heavy(i);
        const int k = static_cast<int>(heavy.size());
        // Example: a carbon with three heavy neighbours accepts only n = 1.
        if (n < 1 || k > 3 || n + k > 4) return false;
        // Rows come from the positions where the table has no row.
        if (k == 0) {
            // Hydride positions come straight from coordinates, and XYZToZMatrix derives each new
            // row from them.
            for (const RVector3& p : HydridePositions(i, n)) m_model.XYZToZMatrix(Append(i, p, RZMatrixItem{}));
            return true;
        }
        if (k == 3) {
            // The row holds only reference atoms; ResetGeod on the new hydrogen then derives its
            // values from the placed position.
            m_model.ResetGeod(Append(i, Opposite(i, heavy), RZMatrixItem::Create(i, heavy[0].m_atom, heavy[1].m_atom)));
            return true;
        }
        // The index the first appended hydrogen receives; Plan refers to it before it exists.
        const int firstNew = m_model.GetAtomCount();
        for (const RRow& row : Plan(i, n, heavy, firstNew)) {
            // Reads an earlier new hydrogen's position now that it is appended, so rows must be
            // placed in order.
            const RVector3 a = Resolve(row.a, firstNew);
            const RVector3& c = m_model.m_Atoms[i].GetPosition();
            const double theta = Rad(row.angle), phi = Rad(row.dihedral);
            // With no dihedral reference found, only the length and angle fix the position.
            const RVector3 p = row.r.m_atom < 0
                                   ? PlaceByDistanceAngle(c, a, c, row.length, theta)
                                   : PlaceByDistanceAngleDihedral(c, a, Resolve(row.r, firstNew), c, row.length, theta, phi);
            const int h = Append(i, p,
                                 RZMatrixItem::Create(row.length, row.angle, row.dihedral, i, row.a.m_atom, row.r.m_atom));
            // Against a neighbour's periodic image the table's values do not
            // describe the stored positions, which the Z-matrix refers to.
            if (IsImage(row.a, firstNew) || IsImage(row.r, firstNew)) m_model.ResetGeod(h);
        }
        return true;
    }

private:
    bool IsImage(const RNeighbour& ref, int firstNew) const
    {
        // True for an existing atom seen at a position other than its stored one; new hydrogens
        // are never images.
        return ref.m_atom >= 0 && ref.m_atom < firstNew && ref.m_position != m_model.m_Atoms[ref.m_atom].GetPosition();
    }

    RVector3 Resolve(const RNeighbour& ref, int firstNew) const
    {
        return ref.m_atom >= firstNew ? m_model.m_Atoms[ref.m_atom].GetPosition() : ref.m_position;
    }

    // A hydrogen with a single bond to atom i and its Z-matrix row; its index.
    int Append(int i, const RVector3& position, const RZMatrixItem& row)
    {
        const RAtom& heavy = m_model.m_Atoms[i];
        RAtom h = RAtom::Create(1, position);
        h.m_residue = heavy.m_residue;
        h.m_residueSeq = heavy.m_residueSeq;
        h.m_chain = heavy.m_chain;
        // Atom, row and bond are appended before BondAdded, which needs the new bond last and the
        // new atom counted.
        m_model.m_Atoms.Add(h);
        const int ih = m_model.GetAtomCount() - 1;
        m_model.m_ZMatrix.Add(row);
        m_model.m_Bonds.Add(RBond::Create(i, ih, BOND_SINGLE));
        m_index.BondAdded(i, ih);
        return ih;
    }

    // Fixed X-H lengths in A for N, O and S; otherwise the atom's covalent radius plus hydrogen's.
    double HydrogenLength(int i) const
    {
        switch (m_model.m_Atoms[i].GetNumber()) {
        case 7: return 0.996;
        case 8: return 0.97;
        case 16: return 1.3;
        default:
            return m_model.m_Atoms[i].GetCovalentRadius() +
                   TAtomParam::GetCovalentRadius(TAtomParam::GetIndexFromNumber(1));
        }
    }

    // An isolated atom's hydride: tetrahedral, water- or hydrogen-sulfide-like.
    std::vector<RVector3> HydridePositions(int i, int n) const
    {
        const int z = m_model.m_Atoms[i].GetNumber();
        const double th = Rad(z == 8 ? 104.5 : z == 16 ? 92.1 : kTetrahedral);
        const double len = HydrogenLength(i);
        const RVector3& c = m_model.m_Atoms[i].GetPosition();
        // The first hydrogen lies on +z and the others at polar angle th from +z, at azimuths 0,
        // 120 and 240. Example: water's second hydrogen sits 104.5 degrees from the first, and
        // methane's three more at 109.47 degrees complete a tetrahedron.
        std::vector<RVector3> positions{c + RVector3{0, 0, len}};
        for (int m = 1; m < n; ++m) {
            const double phi = Rad(120.0 * (m - 1));
            positions.push_back(
                c + len * RVector3{std::sin(th) * std::cos(phi), std::sin(th) * std::sin(phi), std::cos(th)});
        }
        return positions;
    }

    // A neighbour of the neighbour (heavy first), or else the nearest atom,
    // off the bond axis, to fix the dihedral of the first new hydrogen.
    RNeighbour ThirdReference(int i, const RNeighbour& a) const
    {
        const RVector3& c = m_model.m_Atoms[i].GetPosition();
        const RVector3 axis = (a.m_position - c).GetNormalized();
        const auto offAxis = [&](const RVector3& p) {
            const RVector3 d = p - c;
            // A reference within 0.1 A of the bond line would leave the dihedral undefined.
            return (d - axis * (d * axis)).Norm() >= 0.1;
        };
        // Neighbours of a get the same translation as a's image, so they sit relative to i.
        const RVector3 toImage = a.m_position - m_model.m_Atoms[a.m_atom].GetPosition();
        std::vector<RNeighbour> beyond = m_index.Neighbours(a.m_atom);
        for (RNeighbour& n : beyond) n.m_position += toImage;
        std::erase_if(beyond, [&](const RNeighbour& n) { return n.m_atom == i || !offAxis(n.m_position); });
        // Heavy neighbours come first, bond order kept within each kind.
        std::stable_partition(beyond.begin(), beyond.end(),
                              [this](const RNeighbour& n) { return IsHeavy(m_model.m_Atoms[n.m_atom]); });
        if (!beyond.empty()) return beyond.front();

        // The fallback is the nearest atom at its stored position, other than i and a. When none
        // qualifies, m_atom stays -1 and the row carries no dihedral.
        RNeighbour nearest;
        double best = HUGE_VAL;
        for (int k = 0; k < m_model.GetAtomCount(); ++k) {
            const RVector3& p = m_model.m_Atoms[k].GetPosition();
            if (k == i || k == a.m_atom || !offAxis(p) || (p - c).Norm2() >= best) continue;
            best = (p - c).Norm2();
            nearest = {k, p, BOND_SINGLE};
        }
        return nearest;
    }

    // Only called with one or two heavy neighbours. Later hydrogens take the first new one as
    // their dihedral reference, so dihedrals of 120 and -120 fan three hydrogens out staggered.
    std::vector<RRow> Plan(int i, int n, const std::vector<RNeighbour>& heavy, int firstNew) const
    {
        const RAtom& atom = m_model.m_Atoms[i];
        const int z = atom.GetNumber();
        const double len = HydrogenLength(i);
        const RNeighbour& a = heavy[0];
        const RNeighbour first{firstNew, {}, BOND_SINGLE};
        if (heavy.size() == 2) {
            const RNeighbour& r = heavy[1];
            // One hydrogen between two heavy atoms goes in their plane, outside the angle.
            if (n == 1) return {{a, r, len, 120, 180}};
            return {{a, r, len, 109, 120}, {a, first, len, 109, 120}};
        }
        const RNeighbour r = ThirdReference(i, a);
        if (n == 1) {
            const double dist = RVector3::GetDistance(atom.GetPosition(), a.m_position);
            // A carbon on a triple bond or on a bond shorter than 1.23 A gets a linear C-H of 1.09
            // A.
            if (z == 6 && (a.m_type == BOND_TRIPLE || dist < 1.23)) return {{a, r, 1.09, 180, 0}};
            if (z == 16) return {{a, r, len, 100, -170}};
            const bool oxygenBeyond = r.m_atom >= 0 && m_model.m_Atoms[r.m_atom].GetNumber() == 8;
            // With an oxygen as dihedral reference the hydrogen sits at 10 degrees; otherwise at
            // -170.
            return {{a, r, len, 110, oxygenBeyond ? 10.0 : -170.0}};
        }
        if (n == 2) {
            // Two hydrogens on a one-neighbour N sit at 114 degrees, the second 132 degrees round
            // from the first; other elements get an in-plane XH2.
            if (z == 7) return {{a, r, len, 114, -170}, {a, first, len, 114, 132}};
            return {{a, r, len, 120, 180}, {a, first, len, 120, 180}};
        }
        return {{a, r, len, 109, 180}, {a, first, len, 109, 120}, {a, first, len, 109, -120}};
    }

    // Where one hydrogen goes opposite three neighbours (off their plane when flat).
    RVector3 Opposite(int i, const std::vector<RNeighbour>& heavy) const
    {
        const RVector3& c = m_model.m_Atoms[i].GetPosition();
        RVector3 sum;
        for (const RNeighbour& n : heavy) sum += (n.m_position - c).GetNormalized();
        // Minus the sum of unit bond vectors points away from the three neighbours. Three bonds at
        // 120 degrees in one plane sum to near zero, so the plane normal is used, its side set by
        // the order of the cross product.
        RVector3 dir = -sum;
        if (dir.Norm() < 0.1)
            dir = RVector3::OuterProd(heavy[1].m_position - heavy[0].m_position,
                                      heavy[2].m_position - heavy[0].m_position);
        return c + dir.GetNormalized() * HydrogenLength(i);
    }

    TMainModel& m_model;
    TBondIndex m_index;
};

// How many hydrogens heavy atom i needs, from its heavy neighbours, their
// bond types and the geometry (C, Si, N, O and S only).
int CountByValence(const TMainModel& model, int i, const std::vector<RNeighbour>& heavy)
{
    const RAtom& atom = model.m_Atoms[i];
    const RVector3& c = atom.GetPosition();
    const size_t k = heavy.size();
    int v = 0;
    bool multiple = false, triple = false, doubleBond = false;
    for (const RNeighbour& n : heavy) {
        v += n.m_type;
        triple = triple || n.m_type == BOND_TRIPLE;
        doubleBond = doubleBond || n.m_type == BOND_DOUBLE;
        multiple =
            multiple || IsMultiple(atom, model.m_Atoms[n.m_atom], n.m_type, RVector3::GetDistance(c, n.m_position));
    }
    // These are only called when there are two heavy neighbours.
    const auto angle = [&] { return Deg(RVector3::GetAngle(heavy[0].m_position, c, heavy[1].m_position)); };
    const auto bothCarbon = [&] {
        return model.m_Atoms[heavy[0].m_atom].GetNumber() == 6 && model.m_Atoms[heavy[1].m_atom].GetNumber() == 6;
    };
    const auto meanDistance = [&] {
        return (RVector3::GetDistance(c, heavy[0].m_position) + RVector3::GetDistance(c, heavy[1].m_position)) / 2.0;
    };

    switch (atom.GetNumber()) {
    case 6:
    case 14:
        if (k == 0) return 4;
        if (k == 1) {
            // One neighbour: one hydrogen on a triple or sub-1.23 A bond, two on a double, else
            // three.
            if (triple || RVector3::GetDistance(c, heavy[0].m_position) < 1.23) return 1;
            return heavy[0].m_type == BOND_DOUBLE ? 2 : 3;
        }
        if (k == 2) {
            // A near-linear or triple-bonded centre takes none; any multiple bond leaves one,
            // otherwise two.
            if (angle() > 175.0 || triple) return 0;
            return multiple ? 1 : 2;
        }
        // Three neighbours leave one only when no bond is multiple; four leave none.
        return k == 3 && !multiple ? 1 : 0;
    case 7:
        if (k == 0) return 3;
        if (k == 1) return triple ? 0 : doubleBond ? 1 : 2;
        if (k == 2) {
            // Recorded single bonds (an amide's "am" among them); perception
            // makes them single only beyond the distances that give one anyway.
            if (heavy[0].m_type == BOND_SINGLE && heavy[1].m_type == BOND_SINGLE) return 1;
            if (bothCarbon()) {
                const double mean = meanDistance();
                // Example: two carbons at a mean 1.38 A give one hydrogen; at 1.35 A, none.
                if (mean > 1.374) return 1;
                if (mean < 1.36) return 0;
                // Between the two: a five-membered aromatic ring, where the
                // N-H nitrogen has the wider angle.
                if (heavy[0].m_type == BOND_CONJUGATE && heavy[1].m_type == BOND_CONJUGATE)
                    return angle() > 106.5 && angle() < 112.0 ? 1 : 0;
            }
            return v == 2 || v == 5 ? 1 : 0;
        }
        // Nitrogen with three or more heavy neighbours takes none.
        return 0;
    case 8:
    case 16:
        if (k == 0) return 2;
        // O and S take two when isolated, one on a single bond, else none.
        return k == 1 && heavy[0].m_type == BOND_SINGLE ? 1 : 0;
    default: return 0;
    }
}

// How many hydrogens a charged atom needs: the valence its charge gives
// (ammonium N+ four, carboxylate O- one, carbanion or carbocation three) less
// the orders of its bonds, a conjugated bond counting one and a half.
int CountByCharge(const RAtom& atom, int charge, const std::vector<RNeighbour>& heavy)
{
    int valence = 0;
    switch (atom.GetNumber()) {
    case 6:
    case 14: valence = 4 - std::abs(charge); break;
    case 7:
    case 15: valence = 3 + charge; break;
    case 8:
    case 16: valence = 2 + charge; break;
    default: return 0;
    }
    int halfOrders = 0;
    // Orders are counted in halves so that a conjugated 1.5 stays an integer.
    for (const RNeighbour& n : heavy) halfOrders += n.m_type == BOND_CONJUGATE ? 3 : 2 * n.m_type;
    const int room = 4 - static_cast<int>(heavy.size());
    // Integer division rounds toward zero, and the result is clamped to the free sites. Example:
    // N+ with one single bond has valence 4 and half-orders 2, so (8 - 2) / 2 = 3; O- on a
    // conjugated bond gives (2 - 3) / 2 = 0.
    return std::clamp((2 * valence - halfOrders) / 2, 0, std::max(room, 0));
}

// Deletes the hydrogens bonded to atom i, keeping the listed indices (i among
// them) pointing at the same atoms; a deleted one becomes -1.
void DeleteHydrogensOf(TMainModel& model, int i, std::vector<int>& tracked)
{
    std::vector<int> hydrogens;
    for (const int k : model.GetBondedIdx(i))
        if (model.m_Atoms[k].IsHydrogen()) hydrogens.push_back(k);
    // Descending order, so each deletion leaves the indices still to delete unchanged; duplicates
    // from repeated bonds are dropped.
    std::sort(hydrogens.rbegin(), hydrogens.rend());
    hydrogens.erase(std::unique(hydrogens.begin(), hydrogens.end()), hydrogens.end());
    for (const int h : hydrogens) {
        model.DeleteAtom(h);
        // Example: deleting h = 5 maps 7 to 6 and 5 to -1, and keeps 3.
        for (int& t : tracked) t = t == h ? -1 : t > h ? t - 1 : t;
    }
}

bool HasZMatrixOrSay(const TMainModel& model)
{
    if (model.HasCompleteZMatrix()) return true;
    ShowMessage(kNeedZMatrix, EMsgType::Warning);
    return false;
}

bool CanTakeHydrogens(const RAtom& atom) { return !atom.IsDummy() && !atom.IsHydrogen() && atom.GetNumber() >= 2; }

// The hydrogens of iAtom replaced by n new ones, the model unchanged when the
// atom has no room for them.
bool ReplaceHydrogens(TMainModel& model, int iAtom, int n)
{
    if (iAtom < 0 || iAtom >= model.GetAtomCount() || !HasZMatrixOrSay(model)) return false;
    // Deleting hydrogens leaves the heavy count unchanged, so this check made before deletion
    // guarantees Add has room.
    if (static_cast<int>(TBondIndex(model).Heavy(iAtom).size()) + n > 4) return false;
    // tracked[0] follows iAtom's index as lower-numbered hydrogens are deleted.
    std::vector<int> tracked{iAtom};
    DeleteHydrogensOf(model, iAtom, tracked);
    THydrogenAdder(model).Add(tracked[0], n);
    model.SetAsModified();
    return true;
}

} // namespace

// Without a multi-selection every hydrogen is deleted and every atom becomes a target. Otherwise
// only selected atoms lose their hydrogens, with the target list itself tracked so that indices
// stay right and a deleted selected hydrogen becomes -1. Each target then gets its count from its
// formal charge or, when neutral, from its valence.
bool TEditHydrogen::AddHAllC(TMainModel& model)
{
    if (!HasZMatrixOrSay(model)) return false;
    std::vector<int> targets;
    if (model.m_iMultiSelect.Empty()) {
        DeleteHydrogenAll(model);
        for (int i = 0; i < model.GetAtomCount(); ++i) targets.push_back(i);
    } else {
        targets = model.m_iMultiSelect.ToArray();
        std::sort(targets.begin(), targets.end());
        for (size_t t = 0; t < targets.size(); ++t)
            if (targets[t] >= 0) DeleteHydrogensOf(model, targets[t], targets);
    }
    std::vector<std::string> log;
    AdjustCoord(model, log);
    for (const std::string& line : log) TDebugLog::Write(line);

    // One adder for all targets: its index sees earlier targets' new hydrogens, which Heavy
    // ignores.
    THydrogenAdder adder(model);
    for (const int i : targets) {
        if (i < 0 || !CanTakeHydrogens(model.m_Atoms[i])) continue;
        const std::vector<RNeighbour> heavy = adder.Index().Heavy(i);
        const int charge = model.m_Atoms[i].GetFormalCharge();
        const int n = charge != 0 ? CountByCharge(model.m_Atoms[i], charge, heavy) : CountByValence(model, i, heavy);
        if (n > 0) adder.Add(i, n);
    }
    model.SetAsModified();
    return true;
}

// Gives each selected atom, or else the first selected atom, one more hydrogen than it has,
// regenerating all of them. An isolated atom takes one if oxygen, else two. Returns true even when
// nothing changed; bUpdatedZmat tells whether anything did.
bool TEditHydrogen::AddHOnSelectedAtomC(TMainModel& model, bool& bUpdatedZmat)
{
    bUpdatedZmat = false;
    if (!HasZMatrixOrSay(model)) return false;
    std::vector<int> targets = model.m_iMultiSelect.ToArray();
    if (targets.empty() && model.GetSelectedAtom(0) >= 0) targets.push_back(model.GetSelectedAtom(0));
    if (targets.empty()) return false;

    // A failed Add restores every atom handled so far, not only the current one.
    const TMainModel original = model;
    for (size_t t = 0; t < targets.size(); ++t) {
        const int i = targets[t];
        if (i < 0 || i >= model.GetAtomCount() || !CanTakeHydrogens(model.m_Atoms[i])) continue;
        TDebugLog::Write("AddHOnOneAtom " + std::to_string(i));
        // Rebuilt each pass, since the previous pass deleted and appended atoms.
        const TBondIndex index(model);
        const int h = index.HydrogenCount(i);
        const int k = static_cast<int>(index.Heavy(i).size());
        if (h >= 4 || h + k >= 4) continue;
        // An isolated atom becomes a hydroxy group or a methylene-like XH2.
        const int n = k == 0 && h == 0 ? (model.m_Atoms[i].GetNumber() == 8 ? 1 : 2) : h + 1;
        DeleteHydrogensOf(model, i, targets);
        if (!THydrogenAdder(model).Add(targets[t], n)) {
            model = original;
            return false;
        }
        bUpdatedZmat = true;
    }
    if (bUpdatedZmat) model.SetAsModified();
    return true;
}

bool TEditHydrogen::N1AtomH1_Model(int iAtom, TMainModel& model) { return ReplaceHydrogens(model, iAtom, 1); }
bool TEditHydrogen::N1AtomH2_Model(int iAtom, TMainModel& model) { return ReplaceHydrogens(model, iAtom, 2); }
bool TEditHydrogen::N1AtomH3_Model(int iAtom, TMainModel& model) { return ReplaceHydrogens(model, iAtom, 3); }

// Descending, so a deletion never shifts an index still to be checked.
void TEditHydrogen::DeleteHydrogenAll(TMainModel& model)
{
    for (int i = model.GetAtomCount() - 1; i >= 0; --i)
        if (model.m_Atoms[i].IsHydrogen()) model.DeleteAtom(i);
}

void TEditHydrogen::AdjustCoord(TMainModel& model, std::vector<std::string>& slCheck)
{
    const double minCC = GetLengthMinCC(model);
    // Nothing changes with fewer than two carbons (-1), coincident carbons (0) or a shortest
    // distance within 1.0-2.0 A.
    if (minCC <= 0.0 || (minCC >= kMinSaneCC && minCC <= kMaxSaneCC)) return;
    // Example: a shortest C-C of 14.0 gives scale 0.1, and one of 0.7 gives 2.0; scaling about the
    // geometry centre keeps the model in place.
    const double scale = kRegularCC / minCC;
    const RVector3 centre = model.GetGeometryCenter();
    for (RAtom& a : model.m_Atoms) a.SetPosition(centre + (a.GetPosition() - centre) * scale);
    if (model.m_Cell.m_bExist)
        for (RVector3& v : model.m_Cell.m_vector) v = v * scale;
    // Only each row's first value scales, since angles and dihedrals survive a uniform scale.
    for (RZMatrixItem& item : model.m_ZMatrix) item.m_geod[0] *= scale;
    slCheck.push_back("Coordinates scaled by " + FormatFixed(scale, 4) + ": the shortest C-C distance was " +
                      FormatFixed(minCC, 4) + " A");
    model.SetAsModified();
}

double TEditHydrogen::GetLengthMinCC(const TMainModel& model)
{
    std::vector<RVector3> carbons;
    for (const RAtom& a : model.m_Atoms)
        if (a.GetNumber() == 6) carbons.push_back(a.GetPosition());
    double best2 = HUGE_VAL;
    for (size_t i = 0; i < carbons.size(); ++i)
        for (size_t j = i + 1; j < carbons.size(); ++j) best2 = std::min(best2, (carbons[j] - carbons[i]).Norm2());
    // Squared distances are compared and one root taken; -1 means fewer than two carbons.
    return carbons.size() < 2 ? -1.0 : std::sqrt(best2);
}

double TEditHydrogen::GetThicknessZ(const TMainModel& model)
{
    RVector3 lo, hi;
    // 0 when GetAtomsMinMax reports failure.
    return model.GetAtomsMinMax(lo, hi) ? hi.z - lo.z : 0.0;
}
