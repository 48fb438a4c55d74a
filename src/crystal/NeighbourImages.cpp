#include "crystal/NeighbourImages.h"
#include "crystal/MinimumImage.h"

#include <cmath>

namespace {

bool IsPeriodic(const TCell& cell, int axis) { return cell.m_boundary[static_cast<size_t>(axis)] == BOUNDARY_PERIODIC; }

std::vector<RVector3> PackedPositions(const TModel& model)
{
    const TCell& cell = model.m_Cell;
    std::vector<RVector3> positions;
    positions.reserve(static_cast<size_t>(model.GetAtomCount()));
    for (const RAtom& atom : model.m_Atoms) {
        RVector3 f = cell.GetFractionalCoordinate(atom.GetPosition());
        for (int axis = 0; axis < 3; ++axis)
            if (IsPeriodic(cell, axis)) f.SetXYZ(axis, f.xyz(axis) - std::floor(f.xyz(axis)));
        positions.push_back(cell.GetPositionFromFractionalCoordinate(f));
    }
    return positions;
}

// Walks every molecule along its bonds from its first atom and puts each atom
// at the nearest image of the atom it was reached from. A molecule that
// wraps around the cell onto itself (a network solid) has no whole form: a
// bond would come out longer than its nearest image, so such a molecule
// keeps its packed positions.
void MakeMoleculesWhole(const TModel& model, std::vector<RVector3>& positions)
{
    const TMinimumImage nearest(model.m_Cell.m_vector, model.m_Cell.m_boundary);
    const auto nearestImage = [&](const RVector3& from, const RVector3& to) {
        int ix = 0, iy = 0, iz = 0;
        return from + nearest.GetVecDiff(from, to, ix, iy, iz);
    };
    const int n = model.GetAtomCount();
    std::vector<std::vector<int>> partners(static_cast<size_t>(n));
    for (const RBond& b : model.m_Bonds) {
        if (b.m_type == BOND_RED) continue;
        partners[static_cast<size_t>(b.m_iAtom1)].push_back(b.m_iAtom2);
        partners[static_cast<size_t>(b.m_iAtom2)].push_back(b.m_iAtom1);
    }
    std::vector<RVector3> whole = positions;
    std::vector<bool> placed(static_cast<size_t>(n), false);
    for (int first = 0; first < n; ++first) {
        if (placed[static_cast<size_t>(first)]) continue;
        std::vector<int> molecule{first};
        placed[static_cast<size_t>(first)] = true;
        for (size_t k = 0; k < molecule.size(); ++k) {
            const int a = molecule[k];
            for (const int b : partners[static_cast<size_t>(a)]) {
                if (placed[static_cast<size_t>(b)]) continue;
                placed[static_cast<size_t>(b)] = true;
                molecule.push_back(b);
                whole[static_cast<size_t>(b)] = nearestImage(whole[static_cast<size_t>(a)], positions[static_cast<size_t>(b)]);
            }
        }
        bool closes = true;
        for (const int a : molecule)
            for (const int b : partners[static_cast<size_t>(a)]) {
                const RVector3& pa = whole[static_cast<size_t>(a)];
                const RVector3& pb = whole[static_cast<size_t>(b)];
                if (std::fabs((pb - pa).Norm() - (nearestImage(pa, pb) - pa).Norm()) > 1e-6) closes = false;
            }
        if (closes)
            for (const int a : molecule) positions[static_cast<size_t>(a)] = whole[static_cast<size_t>(a)];
    }
}

} // namespace

bool HasPeriodicAxis(const TModel& model)
{
    if (!model.m_Cell.m_bExist) return false;
    for (int axis = 0; axis < 3; ++axis)
        if (IsPeriodic(model.m_Cell, axis)) return true;
    return false;
}

std::vector<RVector3> PositionsWithNeighbourImages(const TModel& model)
{
    std::vector<RVector3> central;
    if (!HasPeriodicAxis(model)) {
        for (const RAtom& atom : model.m_Atoms) central.push_back(atom.GetPosition());
        return central;
    }
    central = PackedPositions(model);
    MakeMoleculesWhole(model, central);

    const TCell& cell = model.m_Cell;
    std::vector<RVector3> points = central;
    const auto range = [&](int axis) { return IsPeriodic(cell, axis) ? 1 : 0; };
    for (int i = -range(0); i <= range(0); ++i)
        for (int j = -range(1); j <= range(1); ++j)
            for (int k = -range(2); k <= range(2); ++k) {
                if (i == 0 && j == 0 && k == 0) continue;
                const RVector3 shift = i * cell.m_vector[0] + j * cell.m_vector[1] + k * cell.m_vector[2];
                for (const RVector3& p : central) points.push_back(p + shift);
            }
    return points;
}
