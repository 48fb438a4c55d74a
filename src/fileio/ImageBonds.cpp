#include "fileio/ImageBonds.h"

void TImageBondList::Add(const RImageEnd& end1, const RImageEnd& end2, EBondType type)
{
    int a = end1.iAtom, b = end2.iAtom;
    std::array<int, 3> d{end2.trans[0] - end1.trans[0], end2.trans[1] - end1.trans[1], end2.trans[2] - end1.trans[2]};
    if (a == b && d == std::array<int, 3>{0, 0, 0}) return;
    // One key per bond: lower atom first, or for a bond to its own image the
    // offset that is larger in lexicographic order.
    if (a > b || (a == b && d < std::array<int, 3>{-d[0], -d[1], -d[2]})) {
        std::swap(a, b);
        d = {-d[0], -d[1], -d[2]};
    }
    if (!m_seen.emplace(a, b, d[0], d[1], d[2]).second) return;
    m_bonds.Add(RBond::Create(a, b, type, d[0], d[1], d[2]));
}
