// Geometry edits of the main model: which atoms move, and how.
#include "model/MainModel.h"
#include "model/Message.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Norms below this count as zero. This covers the cross product of a straight angle's arms and a
// dihedral axis between coincident atoms.
constexpr double kTiny = 1e-10;

// True only when every index lies in [0, atom count); an empty list passes.
bool ValidAtoms(const TMainModel& model, std::initializer_list<int> atoms)
{
    for (const int i : atoms)
        if (i < 0 || i >= model.GetAtomCount()) return false;
    return true;
}

// Turns each listed atom about the line through point along axis. The axis is normalized here, so
// any nonzero length works, and atoms on that line stay put.
void RotateAtoms(TMainModel& model, const TGroup<int>& atoms, const RVector3& point, const RVector3& axis, double rad)
{
    const RMatrix33 rot = RMatrix33::GetRotMatARoundS(axis.GetNormalized(), rad);
    for (const int i : atoms) model.m_Atoms[i].SetPosition(point + rot * (model.m_Atoms[i].GetPosition() - point));
}

// Any unit vector perpendicular to v (v not zero).
RVector3 Perpendicular(const RVector3& v)
{
    // The trial axis is x unless v lies within about 26 degrees of x, when y is taken, so the
    // cross product never comes near zero. Example: v = (1, 0, 0) has |v.x| = |v|, so y is used
    // and the result is (0, 0, 1).
    const RVector3 trial = std::abs(v.x) < 0.9 * v.Norm() ? RVector3{1, 0, 0} : RVector3{0, 1, 0};
    return RVector3::OuterProd(v, trial).GetNormalized();
}

} // namespace

// Collects into grp the atoms reachable from nX0 over usable bonds without entering nX1, and
// returns their count; nX0 is included, nX1 never. An nX1 outside the atom range blocks nothing,
// so the whole fragment of nX0 is returned. An invalid nX0 gives an empty group and 0.
int TMainModel::SplitAtoms(int nX0, int nX1, TGroup<int>& grp) const
{
    grp.DeleteAll();
    const int n = GetAtomCount();
    if (nX0 < 0 || nX0 >= n) return 0;
    // Partners as one flat list per atom (offsets into one array): no
    // allocation per atom on large models.
    std::vector<int> start(static_cast<size_t>(n) + 1, 0), partners;
    // Bonds of type BOND_RED and bonds from an atom to itself are not followed.
    auto usable = [](const RBond& b) { return b.m_type != BOND_RED && b.m_iAtom1 != b.m_iAtom2; };
    for (const RBond& b : m_Bonds)
        if (usable(b)) {
            // Each atom's degree is counted one slot to the right, so the running sum below makes
            // start[i] the offset of atom i's partners. Example: bonds 0-1 and 1-2 with n = 3 give
            // counts [0, 1, 2, 1] and offsets [0, 1, 3, 4]; atom 1's partners fill slots 1 and 2.
            ++start[static_cast<size_t>(b.m_iAtom1) + 1];
            ++start[static_cast<size_t>(b.m_iAtom2) + 1];
        }
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    partners.resize(static_cast<size_t>(start.back()));
    // One write cursor per atom, starting at its offset.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const RBond& b : m_Bonds)
        if (usable(b)) {
            partners[static_cast<size_t>(fill[static_cast<size_t>(b.m_iAtom1)]++)] = b.m_iAtom2;
            partners[static_cast<size_t>(fill[static_cast<size_t>(b.m_iAtom2)]++)] = b.m_iAtom1;
        }
    std::vector<char> reached(static_cast<size_t>(n), 0);
    std::vector<int> todo{nX0};
    reached[static_cast<size_t>(nX0)] = 1;
    // Marking nX1 as reached before the search makes it a wall: the traversal neither adds it nor
    // passes through it.
    if (nX1 >= 0 && nX1 < n) reached[static_cast<size_t>(nX1)] = 1; // never entered
    // Depth-first with an explicit stack; atoms are marked when pushed, so each enters grp once.
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        grp.Add(i);
        for (int k = start[static_cast<size_t>(i)]; k < start[static_cast<size_t>(i) + 1]; ++k) {
            const int j = partners[static_cast<size_t>(k)];
            if (!reached[static_cast<size_t>(j)]) {
                reached[static_cast<size_t>(j)] = 1;
                todo.push_back(j);
            }
        }
    }
    return grp.GetCount();
}

// True when the multi-selection was copied as the activated set. Otherwise the side of the first
// selected atom away from the second is activated and false is returned; with fewer than two
// selected atoms the set stays empty.
bool TMainModel::ActivateAtoms()
{
    ClearActivated();
    if (!m_iMultiSelect.Empty()) {
        m_iActivated = m_iMultiSelect;
        return true;
    }
    const int i0 = GetSelectedAtom(0), i1 = GetSelectedAtom(1);
    if (i0 >= 0 && i1 >= 0) SplitAtoms(i0, i1, m_iActivated);
    return false;
}

bool TMainModel::ActivateAtomsWithH()
{
    const bool bMulti = ActivateAtoms();
    // Counted before the loop, so hydrogens activated inside it are not scanned for partners of
    // their own.
    const int nActivated = m_iActivated.GetCount();
    for (int k = 0; k < nActivated; ++k)
        for (const int j : GetBondedIdx(m_iActivated[k]))
            if (m_Atoms[j].IsHydrogen()) SetActivated(j, true);
    return bMulti;
}

// Shifts iAtom0's side along the iAtom1-to-iAtom0 direction while iAtom1 stays fixed. Example:
// distance 1.5 and target 1.2 give delta -0.3, so the fragment moves 0.3 toward iAtom1.
bool TMainModel::SetIntraLength(int iAtom0, int iAtom1, double dLengthAng)
{
    if (GetAtomCount() < 2) {
        ShowMessage("The number of atoms must be larger than one for this function.", EMsgType::Warning);
        return false;
    }
    if (!ValidAtoms(*this, {iAtom0, iAtom1})) return false;
    TGroup<int> moving;
    SplitAtoms(iAtom0, iAtom1, moving);
    const double delta = dLengthAng - GetAtomDistance(iAtom0, iAtom1);
    RVector3 u = m_Atoms[iAtom0].GetPosition() - m_Atoms[iAtom1].GetPosition();
    u.NormalizeIfPossible();
    for (const int i : moving) m_Atoms[i].SetPosition(m_Atoms[i].GetPosition() + u * delta);
    ResetGeodAll();
    SetAsModified(true);
    return true;
}

// Example: a current angle of 120 and a target of 109.5 give a turn of +10.5 degrees, carrying
// arm0 that far toward arm2 about the fixed centre iAtom1.
bool TMainModel::SetIntraAngle(int iAtom0, int iAtom1, int iAtom2, double dAngleDegree)
{
    if (GetAtomCount() < 3) {
        ShowMessage("The number of atoms must be larger than two for this function.", EMsgType::Warning);
        return false;
    }
    if (!ValidAtoms(*this, {iAtom0, iAtom1, iAtom2})) return false;
    TGroup<int> moving;
    SplitAtoms(iAtom0, iAtom1, moving);
    const RVector3 centre = m_Atoms[iAtom1].GetPosition();
    const RVector3 arm0 = m_Atoms[iAtom0].GetPosition() - centre, arm2 = m_Atoms[iAtom2].GetPosition() - centre;
    RVector3 normal = RVector3::OuterProd(arm0, arm2);
    // A straight angle has no plane of its own: any perpendicular axis will do.
    if (normal.Norm() < kTiny) normal = Perpendicular(arm0.Norm() > kTiny ? arm0 : arm2);
    // A positive turn about arm0 x arm2 carries arm0 toward arm2.
    const double turn = (GetAtomAngle(iAtom0, iAtom1, iAtom2) - dAngleDegree) * kDegToRad;
    RotateAtoms(*this, moving, centre, normal, turn);
    ResetGeodAll();
    SetAsModified(true);
    return true;
}

bool TMainModel::SetIntraDihedral(int iAtom0, int iAtom1, int iAtom2, int iAtom3, double dDihedralDegree)
{
    if (GetAtomCount() < 4) {
        ShowMessage("The total number of atoms must be larger than three for this function.", EMsgType::Warning);
        return false;
    }
    if (!ValidAtoms(*this, {iAtom0, iAtom1, iAtom2, iAtom3})) return false;
    TGroup<int> moving;
    // iAtom1's side turns about the iAtom1-iAtom2 axis, carrying iAtom0, while iAtom1 lies on the
    // axis and does not move. Example: current 60 and target 180 give a turn of -120 degrees,
    // which raises the dihedral by 120.
    SplitAtoms(iAtom1, iAtom2, moving);
    const RVector3 p1 = m_Atoms[iAtom1].GetPosition();
    const RVector3 axis = m_Atoms[iAtom2].GetPosition() - p1;
    // Coincident axis atoms leave no axis: false, nothing moved.
    if (axis.Norm() < kTiny) return false;
    // The dihedral is the turn from the first arm to the second about p1->p2,
    // so turning the first arm by +x lowers it by x.
    const double turn = (GetAtomDihedral(iAtom0, iAtom1, iAtom2, iAtom3) - dDihedralDegree) * kDegToRad;
    RotateAtoms(*this, moving, p1, axis, turn);
    ResetGeodAll();
    SetAsModified(true);
    return true;
}

// For a non-dummy atom with exactly one bonded partner, the bond is refitted to the new radius sum
// when its length was within 1 A of the old sum. Example: old radius 0.7, partner 0.7, distance
// 1.5 gives |1.4 - 1.5| < 1, so a new radius of 1.0 makes the bond 1.7.
void TMainModel::ChangeAtomElement(int i, const std::string& atomtext)
{
    if (i < 0 || i >= GetAtomCount()) return;
    const double oldRadius = m_Atoms[i].GetCovalentRadius();
    m_Atoms[i].SetElement(atomtext, true);
    const TGroup<int> partners = GetBondedIdx(i);
    if (!m_Atoms[i].IsDummy() && partners.GetCount() == 1) {
        const int p = partners[0];
        const double partnerRadius = m_Atoms[p].GetCovalentRadius();
        const double d = GetAtomDistance(i, p);
        // d > kTiny also keeps the division by d below finite.
        if (std::abs(oldRadius + partnerRadius - d) < 1.0 && d > kTiny) {
            const double newLength = m_Atoms[i].GetCovalentRadius() + partnerRadius;
            // A lone partner (a diatomic) moves instead when it has the higher index.
            const bool partnerMoves = GetBondCountOnAtom(p) == 1 && i < p;
            // Otherwise atom i moves, so the partner and everything bonded to it stay in place.
            const int moving = partnerMoves ? p : i, fixed = partnerMoves ? i : p;
            const RVector3 u = (m_Atoms[moving].GetPosition() - m_Atoms[fixed].GetPosition()) / d;
            m_Atoms[moving].SetPosition(m_Atoms[fixed].GetPosition() + u * newLength);
            ResetGeodAll();
        }
    }
    SetAsModified(true);
}
