#include "model/ValenceCap.h"
#include "model/AtomParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

namespace {

// Drawings on a square grid put second neighbours at exactly 45 degrees;
// strained rings of real molecules keep 60.
constexpr double kCosSmallestAngle = 0.6427876096865394; // 50 degrees
// Bond lengths this close (relative) count as the same.
constexpr double kSameLength = 0.01;

// The most bonds an element forms in ordinary compounds; 0: no limit.
int MaxBonds(int number)
{
    switch (number) {
    case 1:  // H
    case 9:  // F
    case 17: // Cl
    case 35: // Br
    case 53: return 1; // I
    case 8: return 2;  // O
    case 5:            // B
    case 6:            // C
    case 7:            // N
    case 14:           // Si
    case 32: return 4; // Ge
    case 15:           // P (PF6-)
    case 16:           // S
    case 33:           // As
    case 34:           // Se
    case 52: return 6; // Te
    default: return 0;
    }
}

// A bond as seen from one of its atoms.
struct RArm {
    int32_t m_bond;
    RVector3 m_vector; // towards the other atom
    double m_length;
};

// Two bonds of an atom closer in direction than allowed: the cosine of their
// angle and the longer of them.
struct RAcute {
    double m_cosine;
    int32_t m_longer;
};

class TValenceCap {
public:
    TValenceCap(const TGroup<RAtom>& atoms, const std::vector<int8_t>& limits, const TGroup<RBond>& bonds,
                const TCell& cell)
        : m_atoms(atoms), m_limit(limits), m_bonds(bonds), m_cell(cell),
          m_removed(static_cast<size_t>(bonds.GetCount()), false)
    {
        ListArms();
    }

    // Acute angles first, most acute first anywhere in the model: a drawing's
    // second neighbours lie at 30 or 45 degrees from a real bond, and taking
    // them out can bring an atom within its limit.
    void RemoveAcuteAngles()
    {
        std::priority_queue<std::pair<double, int>> queue;
        for (int i = 0; i < m_atoms.GetCount(); ++i)
            if (MayBeAcute(i))
                if (const auto acute = MostAcute(Arms(i))) queue.emplace(acute->m_cosine, i);
        while (!queue.empty()) {
            const auto [cosine, i] = queue.top();
            queue.pop();
            const auto acute = MostAcute(Arms(i));
            if (!acute) continue;
            // Removals at its neighbours may have opened the angle up.
            if (acute->m_cosine < cosine) {
                queue.emplace(acute->m_cosine, i);
                continue;
            }
            Remove(acute->m_longer);
            if (const auto next = MostAcute(Arms(i))) queue.emplace(next->m_cosine, i);
        }
    }

    // Then every atom over its limit loses its longest bonds.
    void RemoveSurplus()
    {
        for (int i = 0; i < m_atoms.GetCount(); ++i) {
            if (ArmCount(i) <= m_limit[static_cast<size_t>(i)]) continue;
            for (std::vector<RArm> arms = Arms(i); static_cast<int>(arms.size()) > m_limit[static_cast<size_t>(i)];) {
                const int32_t k = Longest(i, arms);
                Remove(k);
                std::erase_if(arms, [k](const RArm& arm) { return arm.m_bond == k; });
            }
        }
    }

    bool AnyRemoved() const { return m_anyRemoved; }
    bool IsRemoved(size_t k) const { return m_removed[k]; }

private:
    // An arm is the bond index seen from its first atom, its complement from
    // the second, so that a bond to the atom's own image has both directions.
    static int32_t BondOf(int32_t arm) { return arm >= 0 ? arm : ~arm; }

    bool Takes(const RBond& b) const
    {
        return m_limit[static_cast<size_t>(b.m_iAtom1)] > 0 && m_limit[static_cast<size_t>(b.m_iAtom2)] > 0;
    }

    // The arms of every atom by a counting sort, in bond order.
    void ListArms()
    {
        m_start.assign(static_cast<size_t>(m_atoms.GetCount()) + 1, 0);
        for (const RBond& b : m_bonds)
            if (Takes(b)) {
                ++m_start[static_cast<size_t>(b.m_iAtom1)];
                ++m_start[static_cast<size_t>(b.m_iAtom2)];
            }
        for (size_t i = 1; i < m_start.size(); ++i) m_start[i] += m_start[i - 1]; // the end of every atom's arms
        m_armOf.resize(static_cast<size_t>(m_start.back()));
        m_neighbour.resize(m_armOf.size());
        for (int32_t k = m_bonds.GetCount(); k-- > 0;) {
            const RBond& b = m_bonds[k];
            if (!Takes(b)) continue;
            const size_t from1 = static_cast<size_t>(--m_start[static_cast<size_t>(b.m_iAtom1)]);
            const size_t from2 = static_cast<size_t>(--m_start[static_cast<size_t>(b.m_iAtom2)]);
            m_armOf[from1] = k;
            m_neighbour[from1] = b.m_iAtom2;
            m_armOf[from2] = ~k;
            m_neighbour[from2] = b.m_iAtom1;
        }
    }

    // Whether atom i needs its angles measured. Two bonds at an acute angle
    // bring their far atoms within bonding distance of each other, so an
    // atom with two bonds needs it only when they close a triangle (as a
    // drawing's chain of three does); hydrogen pairs, whose bonds perception
    // drops, are the case this leaves out. Water, alkanes and most of any
    // structure are passed over without reading a position.
    bool MayBeAcute(int i) const
    {
        const int32_t first = m_start[static_cast<size_t>(i)];
        const int count = ArmCount(i);
        if (count != 2) return count > 2;
        const int32_t a = m_neighbour[static_cast<size_t>(first)], b = m_neighbour[static_cast<size_t>(first) + 1];
        const auto begin = m_neighbour.begin() + m_start[static_cast<size_t>(a)];
        const auto end = m_neighbour.begin() + m_start[static_cast<size_t>(a) + 1];
        return std::find(begin, end, b) != end;
    }

    // Listed arms, removed bonds included: an upper bound that needs no positions.
    int ArmCount(int i) const { return m_start[static_cast<size_t>(i) + 1] - m_start[static_cast<size_t>(i)]; }

    // The bonds of atom i that are left; valid until the next call.
    const std::vector<RArm>& Arms(int i) const
    {
        std::vector<RArm>& arms = m_arms;
        arms.clear();
        for (int32_t a = m_start[static_cast<size_t>(i)]; a < m_start[static_cast<size_t>(i) + 1]; ++a) {
            const int32_t arm = m_armOf[static_cast<size_t>(a)];
            const int32_t k = BondOf(arm);
            if (m_removed[static_cast<size_t>(k)]) continue;
            const RBond& b = m_bonds[k];
            const auto& v = m_cell.m_vector;
            const RVector3 shift = b.m_iPBCX * v[0] + b.m_iPBCY * v[1] + b.m_iPBCZ * v[2];
            const RVector3 d = m_atoms[b.m_iAtom2].GetPosition() + shift - m_atoms[b.m_iAtom1].GetPosition();
            const RVector3 out = arm >= 0 ? d : -d;
            arms.push_back({k, out, out.Norm()});
        }
        return arms;
    }

    void Remove(int32_t k)
    {
        m_removed[static_cast<size_t>(k)] = true;
        m_anyRemoved = true;
    }

    static std::optional<RAcute> MostAcute(const std::vector<RArm>& arms)
    {
        std::optional<RAcute> most;
        for (size_t a = 0; a < arms.size(); ++a)
            for (size_t b = a + 1; b < arms.size(); ++b) {
                const double lengths = arms[a].m_length * arms[b].m_length;
                if (!(lengths > 0.0)) continue;
                const double cosine = arms[a].m_vector * arms[b].m_vector / lengths;
                if (cosine <= kCosSmallestAngle || (most && cosine <= most->m_cosine)) continue;
                most = RAcute{cosine, arms[a].m_length < arms[b].m_length ? arms[b].m_bond : arms[a].m_bond};
            }
        return most;
    }

    // The longest arm of atom i. Drawings give many bonds the same length;
    // among those the bond goes that its other atom holds least naturally,
    // most nearly along its other bonds rather than opposite them.
    int32_t Longest(int i, const std::vector<RArm>& arms) const
    {
        double longest = 0.0;
        for (const RArm& arm : arms) longest = std::max(longest, arm.m_length);
        const RArm* pick = &arms.front(); // when no length or direction can be compared
        double worst = HUGE_VAL;
        for (const RArm& arm : arms) {
            if (arm.m_length < longest * (1.0 - kSameLength)) continue;
            const double fit = Fit(i, arm);
            if (fit < worst) {
                worst = fit;
                pick = &arm;
            }
        }
        return pick->m_bond;
    }

    // How well the bond from atom i fits at its other atom: the cosine between
    // the bond seen from there and the direction opposite that atom's other
    // bonds; 1 when it has none.
    double Fit(int i, const RArm& arm) const
    {
        const RBond& b = m_bonds[arm.m_bond];
        const int other = b.m_iAtom1 == i ? b.m_iAtom2 : b.m_iAtom1;
        RVector3 away;
        for (const RArm& a : Arms(other))
            if (a.m_bond != arm.m_bond && a.m_length > 0.0) away -= a.m_vector / a.m_length;
        const double norm = away.Norm();
        return norm > 0.0 && arm.m_length > 0.0 ? -(arm.m_vector * away) / (arm.m_length * norm) : 1.0;
    }

    const TGroup<RAtom>& m_atoms;
    const std::vector<int8_t>& m_limit; // by atom; 0: none
    const TGroup<RBond>& m_bonds;
    const TCell& m_cell;
    std::vector<bool> m_removed; // by bond
    bool m_anyRemoved = false;
    std::vector<int32_t> m_start; // the first arm of every atom, and the end
    std::vector<int32_t> m_armOf;
    std::vector<int32_t> m_neighbour; // the other atom of every arm
    mutable std::vector<RArm> m_arms; // the buffer Arms fills: one allocation for the whole model
};

} // namespace

std::vector<int8_t> ValenceLimitsByEntry()
{
    std::vector<int8_t> limits(static_cast<size_t>(TAtomParam::GetCount()));
    for (int p = 0; p < TAtomParam::GetCount(); ++p) {
        const TAtomParamItem& item = TAtomParam::GetItem(p);
        limits[static_cast<size_t>(p)] = static_cast<int8_t>(item.m_bDummy ? 0 : MaxBonds(item.m_number));
    }
    return limits;
}

std::vector<int8_t> ValenceLimits(const TGroup<RAtom>& atoms)
{
    const std::vector<int8_t> byEntry = ValenceLimitsByEntry();
    std::vector<int8_t> limits(static_cast<size_t>(atoms.GetCount()), 0);
    for (int i = 0; i < atoms.GetCount(); ++i)
        if (const int p = atoms[i].m_iParam; p >= 0 && p < TAtomParam::GetCount())
            limits[static_cast<size_t>(i)] = byEntry[static_cast<size_t>(p)];
    return limits;
}

void CapValence(const TGroup<RAtom>& atoms, const std::vector<int8_t>& limits, TGroup<RBond>& bonds, const TCell& cell)
{
    TValenceCap cap(atoms, limits, bonds, cell);
    cap.RemoveAcuteAngles();
    cap.RemoveSurplus();
    if (!cap.AnyRemoved()) return;
    auto& items = bonds.Items();
    size_t kept = 0;
    for (size_t k = 0; k < items.size(); ++k)
        if (!cap.IsRemoved(k)) items[kept++] = items[k];
    items.resize(kept);
}
