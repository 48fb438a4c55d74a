#include "crystal/CrystalMaker.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kWrapTolerance = 1e-10;
constexpr double kFaceTolerance = 1e-6;

// Kept atoms hashed by Cartesian bins as wide as the merge distance, so a
// duplicate can only sit in one of the 27 bins around a position.
class TDuplicateGrid {
public:
    explicit TDuplicateGrid(const TLattice& lattice)
        : m_lattice(lattice), m_bin(std::sqrt(TCrystalMaker::kDuplicateDistance2))
    {
        const RVector3 recip[3] = {lattice.m_vRA, lattice.m_vRB, lattice.m_vRC};
        for (int i = 0; i < 3; ++i) m_faceBand[i] = m_bin * std::sqrt(recip[i] * recip[i]);
    }

    // True when an atom of the element lies within the merge distance of f,
    // across the faces of the cell too.
    bool HasNear(const RVector3& f, int element) const
    {
        for (int ia = -1; ia <= 1; ++ia)
            for (int ib = -1; ib <= 1; ++ib)
                for (int ic = -1; ic <= 1; ++ic)
                    if (NearFace(f.x, ia, 0) && NearFace(f.y, ib, 1) && NearFace(f.z, ic, 2) &&
                        HasNearPoint(m_lattice.m_MatToReal * (f + RVector3{double(ia), double(ib), double(ic)}),
                                     element))
                        return true;
        return false;
    }

    void Add(const RVector3& f, int element)
    {
        const RVector3 c = m_lattice.m_MatToReal * f;
        if (2 * (m_points.size() + 1) > m_keys.size()) Rehash(2 * m_keys.size());
        const int64_t key = Key(Bin(c.x), Bin(c.y), Bin(c.z));
        const size_t slot = Slot(key);
        if (m_heads[slot] < 0) m_keys[slot] = key;
        m_points.push_back({c, element, m_heads[slot]});
        m_heads[slot] = static_cast<int>(m_points.size()) - 1;
    }

private:
    // Points chained per bin through next; bins in an open-addressing table
    // of at most half load, so no bin costs an allocation.
    struct RPoint {
        RVector3 c;
        int element;
        int next;
    };

    static constexpr int64_t kNoKey = INT64_MIN;

    size_t Slot(int64_t key) const
    {
        const size_t mask = m_keys.size() - 1;
        size_t slot = static_cast<size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ULL >> 20) & mask;
        while (m_heads[slot] >= 0 && m_keys[slot] != key) slot = (slot + 1) & mask;
        return slot;
    }

    void Rehash(size_t size)
    {
        std::vector<int64_t> keys(size, kNoKey);
        std::vector<int> heads(size, -1);
        m_keys.swap(keys);
        m_heads.swap(heads);
        for (size_t old = 0; old < keys.size(); ++old)
            if (heads[old] >= 0) {
                const size_t slot = Slot(keys[old]);
                m_keys[slot] = keys[old];
                m_heads[slot] = heads[old];
            }
    }

    // An image one cell over is worth looking at only from near that face.
    bool NearFace(double f, int shift, int axis) const
    {
        if (shift == 0) return true;
        return shift > 0 ? f < m_faceBand[axis] : f > 1 - m_faceBand[axis];
    }

    // Clamped so that no position, however far out, overflows the bin index.
    int64_t Bin(double x) const
    {
        const double b = std::floor(x / m_bin);
        if (!(b < 1e15)) return int64_t(1e15); // NaN too
        if (!(b > -1e15)) return int64_t(-1e15);
        return static_cast<int64_t>(b);
    }
    // Bins within 2^20 of each other on every axis get distinct keys.
    static int64_t Key(int64_t i, int64_t j, int64_t k)
    {
        return ((i & 0xFFFFF) << 40) | ((j & 0xFFFFF) << 20) | (k & 0xFFFFF);
    }

    bool HasNearPoint(const RVector3& c, int element) const
    {
        const int64_t bx = Bin(c.x), by = Bin(c.y), bz = Bin(c.z);
        for (int64_t i = bx - 1; i <= bx + 1; ++i)
            for (int64_t j = by - 1; j <= by + 1; ++j)
                for (int64_t k = bz - 1; k <= bz + 1; ++k) {
                    for (int p = m_heads[Slot(Key(i, j, k))]; p >= 0; p = m_points[static_cast<size_t>(p)].next) {
                        const RPoint& point = m_points[static_cast<size_t>(p)];
                        const RVector3 d = point.c - c;
                        if (point.element == element && d * d < TCrystalMaker::kDuplicateDistance2) return true;
                    }
                }
        return false;
    }

    const TLattice& m_lattice;
    double m_bin;
    double m_faceBand[3] = {0, 0, 0};
    std::vector<RPoint> m_points;
    std::vector<int64_t> m_keys = std::vector<int64_t>(16, kNoKey);
    std::vector<int> m_heads = std::vector<int>(16, -1);
};

RVector3 WrapVector(const RVector3& f)
{
    return {TCrystalMaker::Wrap(f.x), TCrystalMaker::Wrap(f.y), TCrystalMaker::Wrap(f.z)};
}

std::vector<RVector3> AsymmetricFractional(const TCrystal& cryst)
{
    std::vector<RVector3> frac;
    frac.reserve(static_cast<size_t>(cryst.m_FracAsym.GetCount() + cryst.m_CartAsym.GetCount()));
    if (cryst.m_iCoordType != 1)
        for (const RAtom& a : cryst.m_FracAsym) frac.push_back(a.GetPosition());
    else
        for (const RAtom& a : cryst.m_CartAsym) frac.push_back(cryst.m_MatToFrac * a.GetPosition());
    return frac;
}

// One atom of the cell: which asymmetric atom it copies, and where.
struct RCopy {
    int source;
    RVector3 f;
};

// The asymmetric atoms first, then the copy of atom i under operation k in
// the order k N + i, wrapped, unless an atom of its element is already there.
std::vector<RCopy> ExpandUnique(const TCrystal& cryst)
{
    TGroup<RSymOper> ops = cryst.m_SymOpers;
    if (ops.Empty()) {
        RSymOper identity;
        identity.Read("x,y,z");
        ops.Add(identity);
    }
    const TGroup<RAtom>& atoms = cryst.m_iCoordType == 1 ? cryst.m_CartAsym : cryst.m_FracAsym;
    const std::vector<RVector3> asym = AsymmetricFractional(cryst);
    std::vector<RCopy> kept;
    kept.reserve(asym.size());
    TDuplicateGrid grid(cryst);
    for (size_t i = 0; i < asym.size(); ++i) {
        const RVector3 f = WrapVector(asym[i]);
        grid.Add(f, atoms[static_cast<int>(i)].m_iParam);
        kept.push_back({static_cast<int>(i), f});
    }
    for (const RSymOper& op : ops) {
        for (size_t i = 0; i < asym.size(); ++i) {
            const int element = atoms[static_cast<int>(i)].m_iParam;
            const RVector3 f = WrapVector(op.Operate(asym[i]));
            if (grid.HasNear(f, element)) continue;
            grid.Add(f, element);
            kept.push_back({static_cast<int>(i), f});
        }
    }
    return kept;
}

// An atom on a face of the repeated block, copied onto the opposite faces.
void AddBoundaryCopies(const RAtom& a, const int n[3], TGroup<RAtom>& out)
{
    const double f[3] = {a.GetPosition().x, a.GetPosition().y, a.GetPosition().z};
    for (int mask = 1; mask < 8; ++mask) {
        RAtom copy = a;
        double g[3] = {f[0], f[1], f[2]};
        bool onFaces = true;
        for (int axis = 0; axis < 3; ++axis) {
            if (!(mask & (1 << axis))) continue;
            if (std::fabs(f[axis]) > kFaceTolerance) onFaces = false;
            g[axis] += n[axis];
        }
        if (!onFaces) continue;
        copy.SetPosition({g[0], g[1], g[2]});
        out.Add(copy);
    }
}

// Keeps the expanded atoms on the selected side of a cut: those inside it,
// or those outside when the selection is negative.
template <class Inside>
void KeepSelected(TCrystal& cryst, Inside&& inside)
{
    TGroup<RAtom> frac, cart;
    for (int i = 0; i < cryst.m_FracSymm.GetCount(); ++i) {
        if (inside(i) != cryst.m_bPositiveSelect) continue;
        frac.Add(cryst.m_FracSymm[i]);
        cart.Add(cryst.m_CartSymm[i]);
    }
    cryst.m_FracSymm = std::move(frac);
    cryst.m_CartSymm = std::move(cart);
}

} // namespace

double TCrystalMaker::Wrap(double f)
{
    f -= std::floor(f);
    if (f >= 1 - kWrapTolerance) f -= 1;
    return f;
}

void TCrystalMaker::MakeCryst(TCrystal& cryst)
{
    const std::vector<RCopy> unit = ExpandUnique(cryst);
    const TGroup<RAtom>& atoms = cryst.m_iCoordType == 1 ? cryst.m_CartAsym : cryst.m_FracAsym;
    const int n[3] = {std::max(1, cryst.m_nA), std::max(1, cryst.m_nB), std::max(1, cryst.m_nC)};
    TGroup<RAtom> block;
    block.Reserve(static_cast<int>(unit.size()) * n[0] * n[1] * n[2]);
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 0; k < n[2]; ++k)
                for (const RCopy& copy : unit) {
                    RVector3 f = copy.f + RVector3{double(i), double(j), double(k)} + cryst.m_vShift;
                    // Wrapped into the repeated block, not the single cell.
                    f = {Wrap(f.x / n[0]) * n[0], Wrap(f.y / n[1]) * n[1], Wrap(f.z / n[2]) * n[2]};
                    block.Add(atoms[copy.source]);
                    block.Items().back().SetPosition(f);
                }
    if (!cryst.m_bDeleteBoundary) {
        const int count = block.GetCount();
        for (int i = 0; i < count; ++i) {
            const RAtom atom = block[i]; // block grows while copies are added
            AddBoundaryCopies(atom, n, block);
        }
    }
    cryst.m_CartSymm = block;
    for (RAtom& a : cryst.m_CartSymm) a.SetPosition(cryst.m_MatToReal * a.GetPosition());
    cryst.m_FracSymm = std::move(block);
}

void TCrystalMaker::CutByPlane(TCrystal& cryst)
{
    const TMiller& m = cryst.m_Miller;
    KeepSelected(cryst, [&](int i) {
        const RVector3& f = cryst.m_FracSymm[i].GetPosition();
        const double h = m.m_m1 * f.x + m.m_m2 * f.y + m.m_m3 * f.z;
        return h >= m.m_dPosition - kFaceTolerance && h <= m.m_dPosition + m.m_dRange + kFaceTolerance;
    });
}

void TCrystalMaker::CutCluster(TCrystal& cryst)
{
    KeepSelected(cryst, [&](int i) {
        const RVector3 d = cryst.m_CartSymm[i].GetPosition() - cryst.m_vPosSphere;
        return d * d <= cryst.m_dRadius * cryst.m_dRadius;
    });
}

void TCrystalMaker::Execute(TCrystal& cryst)
{
    MakeCryst(cryst);
    if (cryst.m_CutStyle == CS_PLANE) CutByPlane(cryst);
    else if (cryst.m_CutStyle == CS_CLUSTER) CutCluster(cryst);
}
