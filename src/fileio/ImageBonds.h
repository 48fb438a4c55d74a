#pragma once
#include "model/Bond.h"
#include "model/Group.h"

#include <array>
#include <set>
#include <tuple>

// Exchange formats draw a bond that leaves the cell as a bond to an "image"
// atom, a translated copy of a real one. Here such a bond becomes a periodic
// bond to the real atom: both ends are given as (real atom, translation of
// the copy), and the bond joins the first end to the second's image displaced
// by the difference of the translations.
struct RImageEnd {
    int iAtom = -1;
    std::array<int, 3> trans{0, 0, 0};
};

class TImageBondList {
public:
    // The same bond seen from either end or from a neighbouring cell is kept
    // once; a bond of an atom to itself in the same cell is dropped.
    void Add(const RImageEnd& end1, const RImageEnd& end2, EBondType type);
    const TGroup<RBond>& Bonds() const { return m_bonds; }
    TGroup<RBond> Take() { return std::move(m_bonds); }

private:
    TGroup<RBond> m_bonds;
    std::set<std::tuple<int, int, int, int, int>> m_seen;
};
