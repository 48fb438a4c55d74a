// Bond perception on drawings, where second neighbours come within bonding
// distance, and on atoms that the valence limits leave alone.
#include "model/MainModel.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

// A regular flat ring of n atoms with the given bond length, and when asked
// a hydrogen outwards on every atom, at the same length in drawings.
TMainModel FlatRing(const char* element, int n, double bond, bool hydrogens)
{
    TMainModel model;
    const double radius = bond / (2.0 * std::sin(std::numbers::pi / n));
    for (const double r : {radius, radius + std::min(bond, 1.09)}) {
        if (r > radius && !hydrogens) break;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * std::numbers::pi * k / n;
            model.m_Atoms.Add(RAtom::Create(r > radius ? "H" : element, r * std::cos(a), r * std::sin(a), 0.0));
        }
    }
    return model;
}

std::vector<std::pair<int, int>> RingBonds(int n, bool hydrogens)
{
    std::vector<std::pair<int, int>> pairs;
    for (int k = 0; k < n; ++k) {
        pairs.emplace_back(std::min(k, (k + 1) % n), std::max(k, (k + 1) % n));
        if (hydrogens) pairs.emplace_back(k, n + k);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(ValenceCap, DrawnRingsKeepOnlyTheirBonds)
{
    struct Case {
        const char* what;
        int size;
        double bond;
    };
    const Case cases[] = {
        {"benzene drawn at 1 A", 6, 1.0}, // second neighbours at 30 degrees
        {"benzene drawn at 1.2 A", 6, 1.2},
        {"cyclobutane drawn square", 4, 1.0}, // diagonals at 45 degrees
        {"cyclopropane, real", 3, 1.51},      // 60 degrees stay
    };
    for (const Case& c : cases)
        for (const bool hydrogens : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hydrogens ? " with hydrogens" : ""));
            TMainModel model = FlatRing("C", c.size, c.bond, hydrogens);
            model.ConnectBondsAll({});
            EXPECT_EQ(BondPairs(model.m_Bonds), RingBonds(c.size, hydrogens));
        }
}

// A hydrogen drawn as far from a second carbon as from its own stays with the
// carbon it completes, the one whose other bonds point away from it.
TEST(ValenceCap, EquidistantHydrogenStaysWithTheAtomItCompletes)
{
    TMainModel model;
    for (const auto& [element, x, y] : std::initializer_list<std::tuple<const char*, double, double>>{
             {"N", 1.0, 1.0}, {"C", 1.0, 2.0}, {"C", 1.866, 2.5}, {"C", 0.5, 2.866}, {"H", 0.0, 2.0}})
        model.m_Atoms.Add(RAtom::Create(element, x, y, 0.0));
    model.ConnectBondsAll({});
    EXPECT_EQ(BondPairs(model.m_Bonds), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {1, 3}, {1, 4}}));
}

// Bonds to metals neither count towards a limit nor go for an angle: a
// sandwich's metal sees its ring at 40 degrees, an oxide's oxygen has six.
TEST(ValenceCap, MetalsKeepEveryBond)
{
    TMainModel sandwich = FlatRing("C", 5, 1.41, false);
    for (RAtom& a : sandwich.m_Atoms) a.Position().z = 1.65;
    sandwich.m_Atoms.Add(RAtom::Create("Fe", 0.0, 0.0, 0.0));
    sandwich.ConnectBondsAll({});
    std::vector<std::pair<int, int>> expected = RingBonds(5, false);
    for (int k = 0; k < 5; ++k) expected.emplace_back(k, 5);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(BondPairs(sandwich.m_Bonds), expected);

    TMainModel oxide;
    oxide.m_Atoms.Add(RAtom::Create("O", 0.0, 0.0, 0.0));
    for (int axis = 0; axis < 3; ++axis)
        for (const double side : {-2.1, 2.1}) {
            RVector3 p;
            p.SetXYZ(axis, side);
            oxide.m_Atoms.Add(RAtom::Create("Mg", p));
        }
    oxide.ConnectBondsAll({});
    EXPECT_EQ(oxide.GetBondedIdx(0).GetCount(), 6);
}

} // namespace
