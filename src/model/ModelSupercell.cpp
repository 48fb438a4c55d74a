#include "model/Message.h"
#include "model/Model.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace {

// Copy index and new-cell offset of old-cell position p along an axis of n copies.
std::pair<int, int> Wrap(int p, int n)
{
    int offset = p / n;
    int index = p % n;
    if (index < 0) {
        index += n;
        --offset;
    }
    return {index, offset};
}

} // namespace

bool TModel::Supercell(int na, int nb, int nc)
{
    const long long copies = static_cast<long long>(na) * nb * nc;
    constexpr long long kMaxIndex = std::numeric_limits<int32_t>::max();
    if (na < 1 || nb < 1 || nc < 1 || !m_Cell.m_bExist || copies > kMaxIndex / std::max(1, GetAtomCount()) ||
        copies > kMaxIndex / std::max(1, GetBondCount())) {
        ShowMessage("Invalid supercell parameters.", EMsgType::Error);
        return false;
    }
    if (copies == 1) return true;
    const int n = GetAtomCount();
    const int nBond = GetBondCount();
    const std::array<int, 3> counts{na, nb, nc};
    const std::array<RVector3, 3> v = m_Cell.m_vector;

    m_Atoms.Reserve(static_cast<int>(copies * n));
    for (int m = 1; m < copies; ++m) {
        const int i = m % na, j = (m / na) % nb, k = m / (na * nb);
        const RVector3 shift = v[0] * i + v[1] * j + v[2] * k;
        for (int t = 0; t < n; ++t) {
            RAtom atom = m_Atoms[t];
            atom.SetPosition(atom.GetPosition() + shift);
            m_Atoms.Add(std::move(atom));
        }
    }

    TGroup<RBond> bonds;
    bonds.Reserve(static_cast<int>(copies * nBond));
    for (int m = 0; m < copies; ++m) {
        const std::array<int, 3> cell{m % na, (m / na) % nb, m / (na * nb)};
        for (int s = 0; s < nBond; ++s) {
            const RBond& old = m_Bonds[s];
            const std::array<int, 3> offset{old.m_iPBCX, old.m_iPBCY, old.m_iPBCZ};
            std::array<int, 3> farCell{}, newOffset{};
            for (int axis = 0; axis < 3; ++axis)
                std::tie(farCell[axis], newOffset[axis]) = Wrap(cell[axis] + offset[axis], counts[axis]);
            const int farBlock = na * (farCell[2] * nb + farCell[1]) + farCell[0];
            bonds.Add(RBond::Create(m * n + old.m_iAtom1, farBlock * n + old.m_iAtom2, old.m_type, newOffset[0],
                                    newOffset[1], newOffset[2]));
        }
    }
    m_Bonds = std::move(bonds);
    m_Cell.m_vector = {v[0] * na, v[1] * nb, v[2] * nc};
    return true;
}
