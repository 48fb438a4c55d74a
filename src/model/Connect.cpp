#include "model/Connect.h"
#include "model/AtomParam.h"
#include "model/Message.h"
#include "model/ValenceCap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Up to this many atoms the pairwise search is cheap enough.
constexpr int kPairwiseLimit = 50;
// Candidates are pre-selected on wrapped positions; the margin keeps rounding
// from dropping a pair that the exact test on the given positions accepts.
constexpr double kPreselectMargin = 1e-6;
// A box face whose normal is shorter than this fraction of its two edges is flat.
constexpr double kFlatFace = 1e-10;
// Wrapping an atom further than this many cells means nonsense coordinates.
constexpr double kMaxWrap = 1e6;
// Bins per axis beyond this only waste memory: the bins just get wider.
constexpr double kMaxBinsPerAxis = 1 << 20;
// Bins are wide enough to hold this many atoms on average: emptier bins cost
// more look-ups than they save distance tests.
constexpr double kAtomsPerBin = 1.0;
// A bin grid larger than this many bins per atom is kept sparse.
constexpr int64_t kDenseBinsPerAtom = 4;
// How far ahead memory is requested in passes that the processor cannot
// foresee: atom records (strided) and data read only for accepted pairs.
constexpr int kPrefetchAtoms = 32;
constexpr int64_t kPrefetchBins = 8;

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ---- bond orders ----

enum class EKind : uint8_t { Other, C, N, O, S, P, H, F };

EKind KindOf(const std::string& symbol)
{
    static const std::pair<const char*, EKind> kKinds[] = {{"c", EKind::C}, {"n", EKind::N}, {"o", EKind::O},
                                                           {"s", EKind::S}, {"p", EKind::P}, {"h", EKind::H},
                                                           {"f", EKind::F}};
    const std::string s = Lower(symbol);
    for (const auto& [name, kind] : kKinds)
        if (s == name) return kind;
    return EKind::Other;
}

// Below `limit` (strictly) the bond is at least of `type`; unused steps never hold.
struct ROrderStep {
    double limit = 0.0;
    EBondType type = BOND_SINGLE;
};

// Thresholds from the longest down, for one unordered element pair.
struct ROrderRow {
    EKind a, b;
    std::array<ROrderStep, 3> steps;
};

const ROrderRow kOrderTable[] = {
    {EKind::C, EKind::C, {{{1.473, BOND_CONJUGATE}, {1.381, BOND_DOUBLE}, {1.236, BOND_TRIPLE}}}},
    {EKind::C, EKind::N, {{{1.412, BOND_CONJUGATE}, {1.309, BOND_DOUBLE}, {1.175, BOND_TRIPLE}}}},
    {EKind::N, EKind::N, {{{1.35, BOND_CONJUGATE}, {1.284, BOND_DOUBLE}, {1.113, BOND_TRIPLE}}}},
    {EKind::N, EKind::O, {{{1.309, BOND_CONJUGATE}, {1.206, BOND_DOUBLE}, {}}}},
    {EKind::C, EKind::S, {{{1.751, BOND_CONJUGATE}, {1.659, BOND_DOUBLE}, {}}}},
    {EKind::C, EKind::O, {{{1.278, BOND_DOUBLE}, {}, {}}}},
    {EKind::O, EKind::O, {{{1.251, BOND_DOUBLE}, {}, {}}}},
    {EKind::S, EKind::O, {{{1.556, BOND_DOUBLE}, {}, {}}}},
    {EKind::P, EKind::O, {{{1.517, BOND_DOUBLE}, {}, {}}}},
    {EKind::P, EKind::S, {{{2.019, BOND_DOUBLE}, {}, {}}}},
};

const ROrderRow* FindOrderRow(EKind a, EKind b)
{
    for (const ROrderRow& row : kOrderTable)
        if ((row.a == a && row.b == b) || (row.a == b && row.b == a)) return &row;
    return nullptr;
}

// The last threshold that holds wins.
EBondType OrderAtDistance(const ROrderRow* row, double dist)
{
    EBondType type = BOND_SINGLE;
    if (row)
        for (const ROrderStep& step : row->steps)
            if (dist < step.limit) type = step.type;
    return type;
}

// Same-element pairs whose cutoff replaces the covalent-radius sum.
double SameElementCutoff(EKind kind)
{
    switch (kind) {
    case EKind::H: return 0.74;
    case EKind::O: return 1.45;
    case EKind::F: return 1.4;
    default: return 0.0;
    }
}

// ---- the bond test ----

// Dummies and the translation vector of periodic inputs never bond.
bool CanBond(const TAtomParamItem& item) { return !item.m_bDummy && Lower(item.m_element) != "tv"; }

// The bond test with everything that depends only on the two elements worked
// out once for the elements at hand, so that millions of candidate pairs cost
// a table look-up each. Elements get consecutive slots; those that never bond
// (dummies, translation vectors) get none.
class TBondJudge {
public:
    TBondJudge(const RConnectOptions& options, const std::vector<int>& params)
    {
        std::vector<int> bonding;
        for (const int p : params) {
            if (p < 0 || p >= TAtomParam::GetCount() || Slot(p) >= 0) continue;
            if (!CanBond(TAtomParam::GetItem(p))) continue;
            if (static_cast<size_t>(p) >= m_slot.size()) m_slot.resize(static_cast<size_t>(p) + 1, -1);
            m_slot[static_cast<size_t>(p)] = static_cast<int>(bonding.size());
            bonding.push_back(p);
        }
        m_slots = static_cast<int>(bonding.size());
        m_cutoff.assign(static_cast<size_t>(m_slots * m_slots), 0.0);
        m_order.assign(static_cast<size_t>(m_slots * m_slots), nullptr);
        for (int i = 0; i < m_slots; ++i)
            for (int j = 0; j < m_slots; ++j) {
                const TAtomParamItem& a = TAtomParam::GetItem(bonding[static_cast<size_t>(i)]);
                const TAtomParamItem& b = TAtomParam::GetItem(bonding[static_cast<size_t>(j)]);
                const size_t k = static_cast<size_t>(i * m_slots + j);
                if (IsException(options, a.m_element, b.m_element)) continue;
                const EKind ka = KindOf(a.m_element), kb = KindOf(b.m_element);
                const double same = ka == kb ? SameElementCutoff(ka) : 0.0;
                m_cutoff[k] = (same > 0.0 ? same : a.m_covalentRadius + b.m_covalentRadius) * options.m_bondFactor;
                m_order[k] = FindOrderRow(ka, kb);
                m_longest = std::max(m_longest, m_cutoff[k]);
            }
    }

    // -1 for an atom that takes no part: hidden, or of an element that never bonds.
    int SlotOf(const RAtom& atom) const { return atom.m_visible ? Slot(atom.m_iParam) : -1; }
    // The longest cutoff between the elements at hand.
    double LongestCutoff() const { return m_longest; }

    EBondType Judge(int slotA, int slotB, double dist) const
    {
        const size_t k = static_cast<size_t>(slotA * m_slots + slotB);
        if (!(dist < m_cutoff[k])) return BOND_UNKNOWN;
        return OrderAtDistance(m_order[k], dist);
    }

private:
    static bool IsException(const RConnectOptions& options, const std::string& sa, const std::string& sb)
    {
        const std::string a = Lower(sa), b = Lower(sb);
        for (const auto& [first, second] : options.m_exceptions) {
            const std::string f = Lower(first), s = Lower(second);
            if ((f == a && s == b) || (f == b && s == a)) return true;
        }
        return false;
    }

    int Slot(int param) const
    {
        return param >= 0 && static_cast<size_t>(param) < m_slot.size() ? m_slot[static_cast<size_t>(param)] : -1;
    }

    std::vector<int> m_slot; // by element-table index
    int m_slots = 0;
    std::vector<double> m_cutoff; // by slot pair; 0 for excluded pairs
    std::vector<const ROrderRow*> m_order;
    double m_longest = 0.0;
};

std::vector<int> DistinctParams(const TGroup<RAtom>& atoms, int iFrom, int iTo)
{
    std::vector<int> params;
    std::vector<bool> seen(static_cast<size_t>(TAtomParam::GetCount()), false);
    for (int i = iFrom; i <= iTo; ++i) {
        const int p = atoms[i].m_iParam;
        if (p < 0 || p >= TAtomParam::GetCount() || seen[static_cast<size_t>(p)]) continue;
        seen[static_cast<size_t>(p)] = true;
        params.push_back(p);
    }
    return params;
}

// ---- candidate pairs ----

using TOffset = std::array<int32_t, 3>;

// An atom taking part in a search, copied out of the (large) atom records.
struct RMember {
    int32_t m_atom;
    int32_t m_slot;
    RVector3 m_position;
};

bool IsFinite(const RVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The members of a search and the box around their positions, gathered in
// one pass.
struct RMemberList {
    std::vector<RMember> m_items;
    RVector3 m_lo = RVector3::Create(HUGE_VAL), m_hi = RVector3::Create(-HUGE_VAL);

    void Add(const RMember& m)
    {
        m_items.push_back(m);
        const RVector3& p = m.m_position;
        if (!IsFinite(p)) return;
        m_lo = {std::min(m_lo.x, p.x), std::min(m_lo.y, p.y), std::min(m_lo.z, p.z)};
        m_hi = {std::max(m_hi.x, p.x), std::max(m_hi.y, p.y), std::max(m_hi.z, p.z)};
    }
};

// The atoms taking part, the judge for their elements and which atoms are
// hydrogens, from a single pass over the atom records: for large models that
// pass costs more than anything else but the search itself.
struct RParticipants {
    TBondJudge judge;
    RMemberList members;
    std::vector<bool> hydrogen;     // by atom
    std::vector<int8_t> valenceCap; // by atom: CapValence's limits
};

std::vector<bool> HydrogenElements()
{
    std::vector<bool> hydrogen(static_cast<size_t>(TAtomParam::GetCount()));
    for (int p = 0; p < TAtomParam::GetCount(); ++p)
        hydrogen[static_cast<size_t>(p)] = KindOf(TAtomParam::GetItem(p).m_element) == EKind::H;
    return hydrogen;
}

bool IsValidParam(int p) { return p >= 0 && p < TAtomParam::GetCount(); }

RParticipants Participants(const TGroup<RAtom>& atoms, const RConnectOptions& options)
{
    const int n = atoms.GetCount();
    const std::vector<bool> hydrogenElement = HydrogenElements();
    const std::vector<int8_t> limitOfElement = ValenceLimitsByEntry();
    // Slots in order of first appearance, as the judge gives them; -1: never bonds.
    constexpr int kUnseen = -2;
    std::vector<int> slotOf(static_cast<size_t>(TAtomParam::GetCount()), kUnseen);
    std::vector<int> params;
    RMemberList members;
    members.m_items.reserve(static_cast<size_t>(n));
    std::vector<bool> hydrogen(static_cast<size_t>(n), false);
    std::vector<int8_t> limit(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (i + kPrefetchAtoms < n) {
            // The fields read here may straddle two cache lines.
            __builtin_prefetch(&atoms[i + kPrefetchAtoms].m_iParam);
            __builtin_prefetch(&atoms[i + kPrefetchAtoms].m_visible);
        }
        const RAtom& a = atoms[i];
        if (!a.m_visible || !IsValidParam(a.m_iParam)) continue;
        int& slot = slotOf[static_cast<size_t>(a.m_iParam)];
        if (slot == kUnseen) {
            slot = CanBond(TAtomParam::GetItem(a.m_iParam)) ? static_cast<int>(params.size()) : -1;
            if (slot >= 0) params.push_back(a.m_iParam);
        }
        if (slot < 0) continue;
        members.Add({i, slot, a.GetPosition()});
        hydrogen[static_cast<size_t>(i)] = hydrogenElement[static_cast<size_t>(a.m_iParam)];
        limit[static_cast<size_t>(i)] = limitOfElement[static_cast<size_t>(a.m_iParam)];
    }
    return {TBondJudge(options, params), std::move(members), std::move(hydrogen), std::move(limit)};
}

// Hydrogen-hydrogen bonds go unless both atoms have no other bond (an
// isolated H2). Bonds are counted once, before any goes.
void DeleteHydrogenPairs(TGroup<RBond>& bonds, const std::vector<bool>& hydrogen)
{
    const auto isPair = [&hydrogen](const RBond& b) {
        return hydrogen[static_cast<size_t>(b.m_iAtom1)] && hydrogen[static_cast<size_t>(b.m_iAtom2)];
    };
    if (std::none_of(bonds.begin(), bonds.end(), isPair)) return;
    std::vector<int> count(hydrogen.size(), 0);
    for (const RBond& b : bonds) {
        ++count[static_cast<size_t>(b.m_iAtom1)];
        ++count[static_cast<size_t>(b.m_iAtom2)];
    }
    std::erase_if(bonds.Items(), [&](const RBond& b) {
        return isPair(b) && !(count[static_cast<size_t>(b.m_iAtom1)] < 2 && count[static_cast<size_t>(b.m_iAtom2)] < 2);
    });
}

// Atom j's image displaced by the offsets, as seen from atom i (i <= j).
struct RPair {
    int32_t m_i, m_j;
    int32_t m_slotI, m_slotJ;
    TOffset m_off;
    RVector3 m_diff;
};

RVector3 ImageShift(const std::array<RVector3, 3>& vectors, const TOffset& off)
{
    return off[0] * vectors[0] + off[1] * vectors[1] + off[2] * vectors[2];
}

// Every search forms the difference this way, so that they agree to the last bit.
RVector3 ImageDiff(const RVector3& from, const RVector3& to, const std::array<RVector3, 3>& vectors, const TOffset& off)
{
    if (off[0] == 0 && off[1] == 0 && off[2] == 0) return to - from;
    return (to + ImageShift(vectors, off)) - from;
}

// Of an image and its opposite, the one whose first non-zero offset is positive.
bool IsPositiveHalf(const TOffset& off)
{
    for (const int32_t o : off)
        if (o != 0) return o > 0;
    return false;
}

// Pairs are written with the lower index first, and an atom's bond to its own
// image with the positive half.
bool IsBackwards(int i, int j, const TOffset& off) { return i > j || (i == j && !IsPositiveHalf(off)); }

bool IsPeriodic(const TCell& cell, int axis) { return cell.m_bExist && cell.m_boundary[axis] == BOUNDARY_PERIODIC; }

// Every two members against the images -1..1 of the periodic axes, and each
// member against one of every opposite pair of its own images.
template <class Visit>
void ForEachPairAllImages(const std::vector<RMember>& members, const TCell& cell, Visit&& visit)
{
    TOffset lo{}, hi{};
    for (int k = 0; k < 3; ++k) {
        lo[k] = IsPeriodic(cell, k) ? -1 : 0;
        hi[k] = -lo[k];
    }
    for (size_t p = 0; p < members.size(); ++p)
        for (size_t q = p; q < members.size(); ++q)
            for (int a = lo[0]; a <= hi[0]; ++a)
                for (int b = lo[1]; b <= hi[1]; ++b)
                    for (int c = lo[2]; c <= hi[2]; ++c) {
                        const TOffset off{a, b, c};
                        if (p == q && !IsPositiveHalf(off)) continue;
                        const RMember& m = members[p];
                        const RMember& n = members[q];
                        visit(RPair{m.m_atom, n.m_atom, m.m_slot, n.m_slot, off,
                                    ImageDiff(m.m_position, n.m_position, cell.m_vector, off)});
                    }
}

// ---- cell lists ----

// Where atoms are binned: the model's cell, or a box around the atoms.
struct RSearchBox {
    std::array<RVector3, 3> m_vector;
    RVector3 m_origin;
    std::array<bool, 3> m_periodic{};
};

RSearchBox BoxFor(const TCell& cell, const RMemberList& members, double margin)
{
    RSearchBox box;
    if (cell.m_bExist) {
        box.m_vector = cell.m_vector;
        box.m_origin = cell.m_origin;
        for (int k = 0; k < 3; ++k) box.m_periodic[k] = IsPeriodic(cell, k);
        return box;
    }
    RVector3 lo = members.m_lo, hi = members.m_hi;
    if (lo.x > hi.x) lo = hi = {};
    box.m_origin = lo - RVector3::Create(margin);
    const RVector3 size = hi - lo + RVector3::Create(2.0 * margin);
    box.m_vector = {RVector3{size.x, 0, 0}, RVector3{0, size.y, 0}, RVector3{0, 0, size.z}};
    return box;
}

// Half of the 26 neighbouring bins: the other half is visited from the other side.
// clang-format off
constexpr std::array<TOffset, 13> kHalfShell = {{
    {1, 0, 0},
    {-1, 1, 0}, {0, 1, 0}, {1, 1, 0},
    {-1, -1, 1}, {0, -1, 1}, {1, -1, 1},
    {-1, 0, 1}, {0, 0, 1}, {1, 0, 1},
    {-1, 1, 1}, {0, 1, 1}, {1, 1, 1},
}};
// clang-format on

// Atoms binned on the fractional coordinates of a box, with bins at least as
// wide as the reach along every face normal, so that every pair closer than
// the reach lies in one bin or two neighbouring ones. Periodic axes wrap with
// the matching image offset; atoms beyond a non-periodic face go to the
// outermost bin, which keeps that guarantee. Grids with far more bins than
// atoms (scattered atoms in a large box) keep only the occupied bins.
class TCellList {
public:
    // False when the box is flat or a periodic axis is thinner than the reach.
    bool Build(const std::vector<RMember>& members, const RSearchBox& box, double reach)
    {
        m_box = box;
        m_reach2 = reach * reach * (1.0 + kPreselectMargin);
        const auto& v = box.m_vector;
        std::array<RVector3, 3> normal;
        for (int k = 0; k < 3; ++k) {
            normal[k] = RVector3::OuterProd(v[(k + 1) % 3], v[(k + 2) % 3]);
            if (!(normal[k].Norm() > kFlatFace * v[(k + 1) % 3].Norm() * v[(k + 2) % 3].Norm())) return false;
        }
        const double volume = v[0] * normal[0];
        if (!std::isfinite(volume) || volume == 0.0) return false;
        const double edge =
            std::max({1.0, reach, std::cbrt(std::fabs(volume) / std::max<double>(1.0, members.size()) * kAtomsPerBin)});
        int64_t bins = 1;
        for (int k = 0; k < 3; ++k) {
            m_dual[k] = normal[k] / volume;
            const double fit = std::min(kMaxBinsPerAxis, std::floor(std::fabs(volume) / normal[k].Norm() / edge));
            if (fit < 1.0 && box.m_periodic[k]) return false;
            m_n[k] = std::max(1, static_cast<int>(fit));
            bins *= m_n[k];
        }
        for (size_t o = 0; o < kHalfShell.size(); ++o)
            m_step[o] = (kHalfShell[o][2] * m_n[1] + kHalfShell[o][1]) * m_n[0] + kHalfShell[o][0];
        const int64_t row = m_n[0], plane = m_n[0] * m_n[1];
        m_runs = {{{1, 2},
                   {row - 1, row + 2},
                   {plane - row - 1, plane - row + 2},
                   {plane - 1, plane + 2},
                   {plane + row - 1, plane + row + 2}}};

        // Bins first; then the atoms copied, in bin order, to where the pair
        // loop reads them, so that neighbouring bins lie close in memory.
        std::vector<int64_t> keys;
        keys.reserve(members.size());
        for (const RMember& m : members) {
            RPlaced p;
            keys.push_back(Place(m.m_position, p) ? p.m_key : -1);
        }
        const int64_t count = std::count_if(keys.begin(), keys.end(), [](int64_t key) { return key >= 0; });
        m_dense = bins <= kDenseBinsPerAtom * count + 64;
        const std::vector<int32_t> order = m_dense ? OrderByCounting(keys, bins) : OrderBySorting(keys);
        m_wrapped.clear();
        m_wrapped.reserve(order.size());
        m_sorted.clear();
        m_sorted.reserve(order.size());
        constexpr size_t ahead = kPrefetchAtoms;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + ahead < order.size()) __builtin_prefetch(&members[static_cast<size_t>(order[k + ahead])]);
            const RMember& m = members[static_cast<size_t>(order[k])];
            RPlaced p;
            Place(m.m_position, p);
            m_wrapped.push_back(p.m_wrapped);
            m_sorted.push_back({m.m_position, p.m_wrap, m.m_atom, m.m_slot});
        }
        return true;
    }

    // visit(pair) for every two binned atoms whose image may lie closer than
    // the reach; each pair and image once.
    template <class Visit>
    void ForEachNearPair(Visit&& visit) const
    {
        if (!m_dense) {
            RProgress progress(m_occupied.size());
            for (const auto& [key, range] : m_occupied) {
                VisitBin(BinOf(key), key, range, visit);
                progress.Step();
            }
            return;
        }
        const int64_t bins = static_cast<int64_t>(m_start.size()) - 1;
        // A bin's atoms are first read, when accepted, from the farthest
        // neighbour of a bin about a plane and a row before it.
        const int64_t ahead = m_n[0] * m_n[1] + m_n[0] + 2 + kPrefetchBins;
        RProgress progress(static_cast<size_t>(bins));
        int64_t key = 0;
        for (int64_t z = 0; z < m_n[2]; ++z)
            for (int64_t y = 0; y < m_n[1]; ++y)
                for (int64_t x = 0; x < m_n[0]; ++x, ++key) {
                    if (key + ahead < bins)
                        __builtin_prefetch(m_sorted.data() + m_start[static_cast<size_t>(key + ahead)]);
                    const std::pair range{m_start[static_cast<size_t>(key)], m_start[static_cast<size_t>(key) + 1]};
                    if (range.first != range.second) VisitBin({x, y, z}, key, range, visit);
                    progress.Step();
                }
    }

private:
    using TBin = std::array<int64_t, 3>;

    // Where an atom goes: its bin (-1: nowhere) and its image in the box.
    struct RPlaced {
        RVector3 m_wrapped;
        TOffset m_wrap{};
        int64_t m_key = 0;
    };
    // What an accepted candidate needs besides the wrapped position, in bin order.
    struct RSortedMember {
        RVector3 m_position; // as given
        TOffset m_wrap;      // the image that the wrapped position is
        int32_t m_atom;
        int32_t m_slot;
    };

    // Percent of bins done, to the status bar.
    class RProgress {
    public:
        explicit RProgress(size_t total) : m_total(total) {}
        void Step()
        {
            if (++m_done < m_next) return;
            TMessage::ReportProgress(static_cast<long long>(m_done), static_cast<long long>(m_total),
                                     "Connecting atoms");
            // The first count of the next percent.
            m_next = ((m_done * 100 / m_total + 1) * m_total + 99) / 100;
        }

    private:
        size_t m_total, m_done = 0, m_next = (m_total + 99) / 100;
    };

    bool Place(const RVector3& position, RPlaced& p) const
    {
        TBin bin{};
        p.m_wrapped = position;
        for (int k = 0; k < 3; ++k) {
            double f = m_dual[k] * (position - m_box.m_origin);
            if (!std::isfinite(f)) return false;
            if (m_box.m_periodic[k]) {
                const double wrap = std::floor(f);
                if (std::fabs(wrap) > kMaxWrap) return false;
                p.m_wrap[k] = static_cast<int32_t>(wrap);
                p.m_wrapped -= wrap * m_box.m_vector[k];
                f -= wrap;
            }
            bin[k] = static_cast<int64_t>(std::clamp(std::floor(f * m_n[k]), 0.0, m_n[k] - 1.0));
        }
        p.m_key = (bin[2] * m_n[1] + bin[1]) * m_n[0] + bin[0];
        return true;
    }

    TBin BinOf(int64_t key) const { return {key % m_n[0], key / m_n[0] % m_n[1], key / m_n[0] / m_n[1]}; }

    // The binned atoms in bin order by a counting sort that leaves the first
    // atom of every bin in m_start.
    std::vector<int32_t> OrderByCounting(const std::vector<int64_t>& keys, int64_t bins)
    {
        m_start.assign(static_cast<size_t>(bins) + 1, 0);
        for (const int64_t key : keys)
            if (key >= 0) ++m_start[static_cast<size_t>(key)];
        for (size_t k = 1; k < m_start.size(); ++k) m_start[k] += m_start[k - 1]; // the end of every bin
        // Filling every bin from its end, backwards, keeps the atoms in order.
        std::vector<int32_t> order(static_cast<size_t>(m_start.back()));
        for (size_t i = keys.size(); i-- > 0;)
            if (keys[i] >= 0) {
                int32_t& end = m_start[static_cast<size_t>(keys[i])];
                order[static_cast<size_t>(--end)] = static_cast<int32_t>(i);
            }
        return order;
    }

    // The same by sorting, with the occupied bins listed and indexed.
    std::vector<int32_t> OrderBySorting(const std::vector<int64_t>& keys)
    {
        std::vector<int32_t> order;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] >= 0) order.push_back(static_cast<int32_t>(i));
        const auto keyOf = [&keys](int32_t i) { return keys[static_cast<size_t>(i)]; };
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return keyOf(a) < keyOf(b); });
        m_occupied.clear();
        for (size_t k = 0; k < order.size(); ++k) {
            const int32_t at = static_cast<int32_t>(k);
            if (m_occupied.empty() || m_occupied.back().first != keyOf(order[k]))
                m_occupied.push_back({keyOf(order[k]), {at, at}});
            ++m_occupied.back().second.second;
        }
        m_ranges.clear();
        m_ranges.reserve(m_occupied.size());
        for (const auto& [key, range] : m_occupied) m_ranges.emplace(key, range);
        return order;
    }

    std::pair<int32_t, int32_t> Range(int64_t key) const
    {
        if (m_dense) return {m_start[static_cast<size_t>(key)], m_start[static_cast<size_t>(key) + 1]};
        const auto it = m_ranges.find(key);
        return it == m_ranges.end() ? std::pair<int32_t, int32_t>{0, 0} : it->second;
    }

    template <class Visit>
    void VisitBin(const TBin& bin, int64_t key, std::pair<int32_t, int32_t> atoms, Visit& visit) const
    {
        const size_t g0 = static_cast<size_t>(atoms.first), g1 = static_cast<size_t>(atoms.second);
        for (size_t a = g0; a < g1; ++a)
            for (size_t b = a + 1; b < g1; ++b)
                if (IsNear(m_wrapped[a], m_wrapped[b])) Accept(a, b, {0, 0, 0}, visit);

        const bool interior =
            bin[0] > 0 && bin[0] + 1 < m_n[0] && bin[1] > 0 && bin[1] + 1 < m_n[1] && bin[2] > 0 && bin[2] + 1 < m_n[2];
        if (interior && m_dense) {
            // The half shell of an inner bin is five runs of consecutive bins.
            for (const auto& [lo, hi] : m_runs)
                VisitNeighbour(g0, g1, {m_start[static_cast<size_t>(key + lo)], m_start[static_cast<size_t>(key + hi)]},
                               visit);
            return;
        }
        for (size_t o = 0; o < kHalfShell.size(); ++o) {
            if (interior) {
                VisitNeighbour(g0, g1, Range(key + m_step[o]), visit);
                continue;
            }
            TBin nb{};
            TOffset shift{};
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                nb[k] = bin[k] + kHalfShell[o][k];
                if (nb[k] >= 0 && nb[k] < m_n[k]) continue;
                inside = m_box.m_periodic[k];
                shift[k] = nb[k] < 0 ? -1 : 1;
                nb[k] -= shift[k] * m_n[k];
            }
            if (inside) VisitImage(g0, g1, Range((nb[2] * m_n[1] + nb[1]) * m_n[0] + nb[0]), shift, visit);
        }
    }

    // The atoms of a bin against those of a neighbouring bin inside the box.
    template <class Visit>
    void VisitNeighbour(size_t g0, size_t g1, std::pair<int32_t, int32_t> range, Visit& visit) const
    {
        for (size_t a = g0; a < g1; ++a)
            for (int32_t b = range.first; b < range.second; ++b)
                if (IsNear(m_wrapped[a], m_wrapped[static_cast<size_t>(b)]))
                    Accept(a, static_cast<size_t>(b), {0, 0, 0}, visit);
    }

    // The same against a neighbouring bin's image across a face of the box.
    template <class Visit>
    void VisitImage(size_t g0, size_t g1, std::pair<int32_t, int32_t> range, const TOffset& shift, Visit& visit) const
    {
        if (range.first == range.second) return;
        const RVector3 image = ImageShift(m_box.m_vector, shift);
        for (size_t a = g0; a < g1; ++a) {
            const RVector3 from = m_wrapped[a] - image;
            for (int32_t b = range.first; b < range.second; ++b)
                if (IsNear(from, m_wrapped[static_cast<size_t>(b)])) Accept(a, static_cast<size_t>(b), shift, visit);
        }
    }

    // The pre-selection on wrapped positions, in the innermost loop.
    bool IsNear(const RVector3& p, const RVector3& q) const
    {
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        return dx * dx + dy * dy + dz * dz < m_reach2;
    }

    template <class Visit>
    void Accept(size_t ia, size_t ib, const TOffset& shift, Visit& visit) const
    {
        const RSortedMember* a = &m_sorted[ia];
        const RSortedMember* b = &m_sorted[ib];
        TOffset off;
        for (int k = 0; k < 3; ++k) off[k] = shift[k] + a->m_wrap[k] - b->m_wrap[k];
        if (IsBackwards(a->m_atom, b->m_atom, off)) {
            std::swap(a, b);
            for (int32_t& o : off) o = -o;
        }
        visit(RPair{a->m_atom, b->m_atom, a->m_slot, b->m_slot, off,
                    ImageDiff(a->m_position, b->m_position, m_box.m_vector, off)});
    }

    RSearchBox m_box;
    double m_reach2 = 0.0;
    TBin m_n{};
    std::array<RVector3, 3> m_dual;                      // fractional coordinates: d_k . (r - origin)
    std::array<int64_t, kHalfShell.size()> m_step{};     // key differences to the neighbours of an inner bin
    std::array<std::pair<int64_t, int64_t>, 5> m_runs{}; // the same as runs of bins [first, last + 1)
    std::vector<RVector3> m_wrapped;                     // by bin: moved into the box along periodic axes
    std::vector<RSortedMember> m_sorted;                 // by bin: the rest
    bool m_dense = true;
    std::vector<int32_t> m_start; // dense: first sorted atom of every bin, and the end
    std::vector<std::pair<int64_t, std::pair<int32_t, int32_t>>> m_occupied; // sparse: occupied bins in order
    std::unordered_map<int64_t, std::pair<int32_t, int32_t>> m_ranges;       // and by key
};

// Appends the bond that the judge finds for a candidate pair.
auto BondAppender(TGroup<RBond>& bonds, const TBondJudge& judge)
{
    return [&bonds, &judge](const RPair& p) {
        const EBondType type = judge.Judge(p.m_slotI, p.m_slotJ, p.m_diff.Norm());
        if (type != BOND_UNKNOWN) bonds.Add(RBond::Create(p.m_i, p.m_j, type, p.m_off[0], p.m_off[1], p.m_off[2]));
    };
}

// Appends the bonds between atom i and the atoms iFrom..iTo, without images.
void AppendBondsOfAtom(const TBondJudge& judge, const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, int i, int iFrom,
                       int iTo)
{
    const int slotI = judge.SlotOf(atoms[i]);
    if (slotI < 0) return;
    for (int j = iFrom; j <= iTo; ++j) {
        const int slotJ = judge.SlotOf(atoms[j]);
        if (j == i || slotJ < 0) continue;
        const EBondType type =
            judge.Judge(slotI, slotJ, RVector3::GetDistance(atoms[i].GetPosition(), atoms[j].GetPosition()));
        if (type != BOND_UNKNOWN) bonds.Add(RBond::Create(std::min(i, j), std::max(i, j), type));
    }
}

void SearchPairwise(const RParticipants& part, const TCell& cell, TGroup<RBond>& bonds)
{
    ForEachPairAllImages(part.members.m_items, cell, BondAppender(bonds, part.judge));
}

// The members are let go once the list holds its own copy of them: at a
// million atoms they are 32 MB of the peak. They stay when the list cannot
// be built, for the pairwise search to use.
bool SearchCellList(RParticipants& part, const TCell& cell, TGroup<RBond>& bonds)
{
    const double reach = part.judge.LongestCutoff();
    TCellList list;
    if (!list.Build(part.members.m_items, BoxFor(cell, part.members, reach), reach)) return false;
    const size_t count = part.members.m_items.size();
    std::vector<RMember>().swap(part.members.m_items);
    bonds.Reserve(bonds.GetCount() + static_cast<int>(count) * 2);
    list.ForEachNearPair(BondAppender(bonds, part.judge));
    return true;
}

} // namespace

RBond CanonicalBond(const RBond& bond)
{
    TOffset off{bond.m_iPBCX, bond.m_iPBCY, bond.m_iPBCZ};
    if (!IsBackwards(bond.m_iAtom1, bond.m_iAtom2, off)) return bond;
    return RBond::Create(bond.m_iAtom2, bond.m_iAtom1, bond.m_type, -off[0], -off[1], -off[2]);
}

namespace {
RConnectOptions (*g_settingsSource)() = nullptr;
}

RConnectOptions RConnectOptions::FromSettings() { return g_settingsSource ? g_settingsSource() : RConnectOptions{}; }

void RConnectOptions::SetSettingsSource(RConnectOptions (*source)()) { g_settingsSource = source; }

RConnectOptions RConnectOptions::Create(double bondFactor, const std::vector<std::string>& exceptionPairs)
{
    RConnectOptions options;
    options.m_bondFactor = bondFactor;
    for (const std::string& pair : exceptionPairs) {
        const auto dash = pair.find('-');
        if (dash == std::string::npos) continue;
        const std::string first = Trim(pair.substr(0, dash)), second = Trim(pair.substr(dash + 1));
        if (!first.empty() && !second.empty()) options.m_exceptions.emplace_back(first, second);
    }
    return options;
}

EBondType TConnect::IsConnected(const RAtom& ai, const RAtom& aj, const RConnectOptions& options)
{
    const TBondJudge judge(options, {ai.m_iParam, aj.m_iParam});
    const int si = judge.SlotOf(ai), sj = judge.SlotOf(aj);
    if (si < 0 || sj < 0) return BOND_UNKNOWN;
    return judge.Judge(si, sj, RVector3::GetDistance(ai.GetPosition(), aj.GetPosition()));
}

EBondType TConnect::GetBondTypeByDistance(const std::string& sI, const std::string& sJ, double dist)
{
    return OrderAtDistance(FindOrderRow(KindOf(sI), KindOf(sJ)), dist);
}

void TConnect::ConnectAll(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                          const RConnectOptions& options)
{
    bonds.DeleteAll();
    RParticipants part = Participants(atoms, options);
    const bool done = atoms.GetCount() > kPairwiseLimit && SearchCellList(part, cell, bonds);
    if (!done) SearchPairwise(part, cell, bonds);
    DeleteHydrogenPairs(bonds, part.hydrogen);
    CapValence(atoms, part.valenceCap, bonds, cell);
}

void TConnect::ConnectPairwise(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                               const RConnectOptions& options)
{
    SearchPairwise(Participants(atoms, options), cell, bonds);
}

bool TConnect::ConnectCellList(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                               const RConnectOptions& options)
{
    RParticipants part = Participants(atoms, options);
    return SearchCellList(part, cell, bonds);
}

void TConnect::ConnectOneAtom(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, int i, int iFrom, int iTo,
                              const RConnectOptions& options)
{
    iFrom = std::max(iFrom, 0);
    iTo = std::min(iTo, atoms.GetCount() - 1);
    if (i < 0 || i >= atoms.GetCount() || iFrom > iTo) return;
    std::vector<int> params = DistinctParams(atoms, iFrom, iTo);
    params.push_back(atoms[i].m_iParam);
    AppendBondsOfAtom(TBondJudge(options, params), atoms, bonds, i, iFrom, iTo);
}

void TConnect::ConnectResidues(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const RConnectOptions& options)
{
    const int n = atoms.GetCount();
    const TBondJudge judge(options, DistinctParams(atoms, 0, n - 1));
    int start = 0;
    for (int k = 1; k < n; ++k) {
        if (atoms[k].m_residueSeq == atoms[k - 1].m_residueSeq && k < n - 1) continue;
        for (int i = start; i < k; ++i) AppendBondsOfAtom(judge, atoms, bonds, i, i + 1, k);
        start = k;
    }
}

void TConnect::ConnectAllSS(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                            const RConnectOptions& options)
{
    RParticipants part = Participants(atoms, options);
    std::erase_if(part.members.m_items, [&atoms](const RMember& m) { return atoms[m.m_atom].GetNumber() != 16; });
    ForEachPairAllImages(part.members.m_items, cell, BondAppender(bonds, part.judge));
}

void TConnect::DeleteUnnecessaryHHBond(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds)
{
    const std::vector<bool> hydrogenElement = HydrogenElements();
    std::vector<bool> hydrogen(static_cast<size_t>(atoms.GetCount()));
    for (int i = 0; i < atoms.GetCount(); ++i)
        hydrogen[static_cast<size_t>(i)] =
            IsValidParam(atoms[i].m_iParam) && hydrogenElement[static_cast<size_t>(atoms[i].m_iParam)];
    DeleteHydrogenPairs(bonds, hydrogen);
}

std::vector<RContact> TConnect::FindContacts(const TGroup<RAtom>& atoms, const TCell& cell,
                                             const std::vector<int>& members, double dCutoff,
                                             const std::function<bool(const RContact&)>& accept)
{
    std::vector<int> sorted = members;
    std::sort(sorted.begin(), sorted.end());
    RMemberList chosen;
    for (const int i : sorted) chosen.Add({i, 0, atoms[i].GetPosition()});
    std::vector<RContact> contacts;
    const auto collect = [&](const RPair& p) {
        const double dist = p.m_diff.Norm();
        if (!(dist < dCutoff)) return;
        const RContact contact{p.m_i, p.m_j, dist, p.m_off};
        if (accept(contact)) contacts.push_back(contact);
    };
    TCellList list;
    if (list.Build(chosen.m_items, BoxFor(cell, chosen, dCutoff), dCutoff))
        list.ForEachNearPair(collect);
    else
        ForEachPairAllImages(chosen.m_items, cell, collect);
    return contacts;
}
