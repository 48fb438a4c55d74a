#include "crystal/MinimumImage.h"
#include "jobs/Env.h"
#include "model/Connect.h"
#include "model/ValenceCap.h"
#include "support/BondRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace {

TGroup<RBond> Pairwise(const TGroup<RAtom>& atoms, const TCell& cell, const RConnectOptions& options = {})
{
    TGroup<RBond> bonds;
    TConnect::ConnectPairwise(atoms, bonds, cell, options);
    return bonds;
}

TGroup<RBond> CellList(const TGroup<RAtom>& atoms, const TCell& cell, const RConnectOptions& options = {})
{
    TGroup<RBond> bonds;
    EXPECT_TRUE(TConnect::ConnectCellList(atoms, bonds, cell, options));
    return bonds;
}

TCell Cell(double a, double b, double c, double alpha, double beta, double gamma)
{
    TCell cell;
    cell.SetLengthAngles(a, b, c, alpha, beta, gamma);
    return cell;
}

// Atoms of the given elements at random fractional positions inside the cell.
TGroup<RAtom> RandomAtomsIn(const TCell& cell, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* elements[] = {"C", "H", "O", "N"};
    TGroup<RAtom> atoms;
    for (int i = 0; i < n; ++i)
        atoms.Add(RAtom::Create(elements[i % 4],
                                cell.GetPositionFromFractionalCoordinate({unit(rng), unit(rng), unit(rng)})));
    return atoms;
}

TEST(ConnectBondType, OrderTableIsUnorderedStrictAndCaseBlind)
{
    struct Case {
        const char* a;
        const char* b;
        double dist;
        EBondType expected;
    };
    const Case cases[] = {
        {"C", "C", 1.54, BOND_SINGLE},    {"C", "C", 1.40, BOND_CONJUGATE}, {"C", "C", 1.34, BOND_DOUBLE},
        {"C", "C", 1.20, BOND_TRIPLE},    {"C", "C", 1.473, BOND_SINGLE},   {"C", "C", 1.381, BOND_CONJUGATE},
        {"N", "C", 1.30, BOND_DOUBLE},    {"c", "n", 1.15, BOND_TRIPLE},    {"N", "N", 1.10, BOND_TRIPLE},
        {"O", "N", 1.25, BOND_CONJUGATE}, {"n", "O", 1.20, BOND_DOUBLE},    {"S", "C", 1.70, BOND_CONJUGATE},
        {"C", "s", 1.60, BOND_DOUBLE},    {"O", "C", 1.21, BOND_DOUBLE},    {"C", "O", 1.278, BOND_SINGLE},
        {"O", "O", 1.20, BOND_DOUBLE},    {"O", "S", 1.50, BOND_DOUBLE},    {"O", "P", 1.50, BOND_DOUBLE},
        {"S", "P", 2.00, BOND_DOUBLE},    {"C", "H", 0.50, BOND_SINGLE},    {"Si", "O", 1.00, BOND_SINGLE},
        {"Co", "O", 1.00, BOND_SINGLE},   {"Cl", "C", 1.00, BOND_SINGLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TConnect::GetBondTypeByDistance(c.a, c.b, c.dist), c.expected)
            << c.a << "-" << c.b << " at " << c.dist;
}

TEST(ConnectBondType, CutoffsFromCovalentRadiiAndFixedSameElementPairs)
{
    struct Case {
        const char* a;
        const char* b;
        double dist;
        double factor;
        EBondType expected;
    };
    const Case cases[] = {
        {"C", "C", 1.40, 1.15, BOND_CONJUGATE}, {"C", "C", 1.50, 1.15, BOND_SINGLE},
        {"C", "C", 1.78, 1.15, BOND_UNKNOWN},   {"C", "C", 1.53, 1.15, BOND_SINGLE},
        {"C", "C", 1.53, 1.00, BOND_UNKNOWN}, // 2 x 0.76
        {"C", "H", 1.20, 1.15, BOND_SINGLE},    {"C", "H", 1.25, 1.15, BOND_UNKNOWN},
        {"H", "H", 0.74, 1.15, BOND_SINGLE},    {"H", "H", 0.86, 1.15, BOND_UNKNOWN}, // 0.74 x 1.15
        {"O", "O", 1.60, 1.15, BOND_SINGLE},    {"O", "O", 1.70, 1.15, BOND_UNKNOWN}, // 1.45, not 2 x 0.66
        {"F", "F", 1.60, 1.15, BOND_SINGLE},    {"F", "F", 1.62, 1.15, BOND_UNKNOWN}, // 1.4, not 2 x 0.57
    };
    for (const Case& c : cases) {
        RConnectOptions options;
        options.m_bondFactor = c.factor;
        EXPECT_EQ(TConnect::IsConnected(RAtom::Create(c.a, 0, 0, 0), RAtom::Create(c.b, c.dist, 0, 0), options),
                  c.expected)
            << c.a << "-" << c.b << " at " << c.dist << " with factor " << c.factor;
    }
}

// Each pair would bond by distance; every search must still leave it apart.
TEST(ConnectSearch, ExcludedHiddenDummyAndTvAtomsNeverBond)
{
    RConnectOptions exclusions;
    exclusions.m_exceptions = {{"na", "CL"}};
    RAtom hidden = RAtom::Create("C", 1.5, 0, 0);
    hidden.m_visible = false;
    struct Case {
        const char* what;
        RAtom first, second;
        RConnectOptions options;
    };
    const Case cases[] = {
        {"excluded pair", RAtom::Create("Na", 0, 0, 0), RAtom::Create("Cl", 2.5, 0, 0), exclusions},
        {"excluded pair, other order", RAtom::Create("Cl", 0, 0, 0), RAtom::Create("Na", 2.5, 0, 0), exclusions},
        {"hidden atom", RAtom::Create("C", 0, 0, 0), hidden, {}},
        {"translation vector", RAtom::Create("C", 0, 0, 0), RAtom::Create("Tv", 0.5, 0, 0), {}},
        {"dummy", RAtom::Create("C", 0, 0, 0), RAtom::Create("X", 1.0, 0, 0), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TConnect::IsConnected(c.first, c.second, c.options), BOND_UNKNOWN) << c.what;
        const TGroup<RAtom> atoms{c.first, c.second};
        EXPECT_EQ(Pairwise(atoms, TCell(), c.options).GetCount(), 0) << c.what;
        EXPECT_EQ(CellList(atoms, TCell(), c.options).GetCount(), 0) << c.what;
    }
    // Without the exclusion and visible, the same pairs bond.
    EXPECT_EQ(TConnect::IsConnected(cases[0].first, cases[0].second, {}), BOND_SINGLE);
    hidden.m_visible = true;
    EXPECT_EQ(TConnect::IsConnected(cases[2].first, hidden, {}), BOND_SINGLE);
}

TEST(ConnectSearch, OptionsFromSettingsReadExcludedPairs)
{
    REditSettings& edit = TEnv::Settings().Values().m_edit;
    const REditSettings saved = edit;
    edit.m_bondFactor = 1.3;
    edit.m_bondExceptions = {"Na-Cl", " K - Br ", "malformed"};
    const RConnectOptions options = RConnectOptions::FromSettings();
    edit = saved;
    EXPECT_EQ(options.m_bondFactor, 1.3);
    EXPECT_EQ(options.m_exceptions, (std::vector<std::pair<std::string, std::string>>{{"Na", "Cl"}, {"K", "Br"}}));
}

TEST(ConnectSearch, HydrogenPairsKeepTheirBondOnlyAsIsolatedH2)
{
    struct Case {
        const char* what;
        TGroup<RAtom> atoms;
        std::vector<TBondRow> expected;
    };
    const Case cases[] = {
        {"isolated H2", {RAtom::Create("H", 0, 0, 0), RAtom::Create("H", 0.74, 0, 0)}, {{0, 1, BOND_SINGLE, 0, 0, 0}}},
        {"both on carbons",
         {RAtom::Create("H", 0, 0, 0), RAtom::Create("H", 0.8, 0, 0), RAtom::Create("C", -1.09, 0, 0),
          RAtom::Create("C", 1.89, 0, 0)},
         {{0, 2, BOND_SINGLE, 0, 0, 0}, {1, 3, BOND_SINGLE, 0, 0, 0}}},
        {"one on a carbon",
         {RAtom::Create("H", 0, 0, 0), RAtom::Create("H", 0.8, 0, 0), RAtom::Create("C", -1.09, 0, 0)},
         {{0, 2, BOND_SINGLE, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        TGroup<RBond> bonds;
        TConnect::ConnectAll(c.atoms, bonds, TCell(), {});
        EXPECT_EQ(Rows(bonds), c.expected) << c.what;
    }
}

// Bond counts are taken once: in a chain H-H-H the middle atom has two bonds,
// so both go, although deleting one would leave the other "isolated".
TEST(ConnectSearch, HydrogenCleanUpCountsBondsBeforeDeleting)
{
    const TGroup<RAtom> atoms{RAtom::Create("H", 0, 0, 0), RAtom::Create("H", 0.7, 0, 0),
                              RAtom::Create("H", 1.4, 0, 0)};
    TGroup<RBond> bonds{RBond::Create(0, 1, BOND_SINGLE), RBond::Create(1, 2, BOND_SINGLE)};
    TConnect::DeleteUnnecessaryHHBond(atoms, bonds);
    EXPECT_EQ(bonds.GetCount(), 0);
}

TEST(ConnectSearch, CellListMatchesPairwiseSearch)
{
    TCell slab = Cell(11, 12, 13, 80, 100, 70);
    slab.m_boundary[2] = BOUNDARY_FIXED;
    struct Case {
        const char* what;
        TCell cell;
    };
    const TCell unitBox = Cell(11, 12, 13, 90, 90, 90);
    const Case cases[] = {
        {"cubic cell", Cell(12, 12, 12, 90, 90, 90)},
        {"triclinic cell", Cell(11, 12, 13, 80, 100, 70)},
        {"strongly tilted cell", Cell(15, 15, 15, 90, 90, 20)},
        {"slab, fixed along c", slab},
    };
    for (const Case& c : cases) {
        const TGroup<RAtom> atoms = RandomAtomsIn(c.cell, 400, 11);
        const auto expected = Rows(Pairwise(atoms, c.cell));
        EXPECT_GT(expected.size(), 100u) << c.what;
        EXPECT_EQ(Rows(CellList(atoms, c.cell)), expected) << c.what;
    }
    // Without a cell the same atoms are searched in a box of their own.
    const TGroup<RAtom> atoms = RandomAtomsIn(unitBox, 400, 5);
    EXPECT_EQ(Rows(CellList(atoms, TCell())), Rows(Pairwise(atoms, TCell())));
}

// A cluster and a pair a hundred kilometres away: the box around them is far
// too large for one bin per reach, so only occupied bins are kept.
TEST(ConnectSearch, ScatteredAtomsAndAtomsWithoutPosition)
{
    TGroup<RAtom> atoms = RandomAtomsIn(Cell(8, 8, 8, 90, 90, 90), 120, 9);
    atoms.Add(RAtom::Create("C", 1e9, 0, 0));
    atoms.Add(RAtom::Create("C", 1e9 + 1.5, 0, 0));
    atoms.Add(RAtom::Create("C", NAN, 0, 0));
    TGroup<RBond> bonds;
    TConnect::ConnectAll(atoms, bonds, TCell(), {});
    TGroup<RBond> pairwise = Pairwise(atoms, TCell());
    TConnect::DeleteUnnecessaryHHBond(atoms, pairwise);
    CapValence(atoms, ValenceLimits(atoms), pairwise, TCell());
    const std::vector<TBondRow> rows = Rows(bonds);
    EXPECT_EQ(rows, Rows(pairwise));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), TBondRow{120, 121, BOND_SINGLE, 0, 0, 0}), 1);
}

// In a cubic cell of edge 4, carbons at x = 0 and 2.5 are 1.5 apart through the face.
TEST(ConnectPeriodic, CubicEdgeFourBondsThroughTheFace)
{
    const TCell cell = Cell(4, 4, 4, 90, 90, 90);
    const TGroup<RAtom> atoms{RAtom::Create("C", 0, 0, 0), RAtom::Create("C", 2.5, 0, 0)};
    const std::vector<TBondRow> expected{{0, 1, BOND_SINGLE, -1, 0, 0}};
    TGroup<RBond> bonds;
    TConnect::ConnectAll(atoms, bonds, cell, {});
    EXPECT_EQ(Rows(bonds), expected);
    EXPECT_EQ(Rows(CellList(atoms, cell)), expected);
}

// A chain of one carbon per cell: the atom is bonded to its own image once.
TEST(ConnectPeriodic, AtomBondedToItsOwnImage)
{
    const TCell cell = Cell(1.5, 10, 10, 90, 90, 90);
    const TGroup<RAtom> atoms{RAtom::Create("C", 0.2, 5, 5)};
    TGroup<RBond> bonds;
    TConnect::ConnectAll(atoms, bonds, cell, {});
    EXPECT_EQ(Rows(bonds), (std::vector<TBondRow>{{0, 0, BOND_SINGLE, 1, 0, 0}}));
    EXPECT_FALSE(TConnect::ConnectCellList(atoms, bonds, cell, {})) << "a periodic axis thinner than the reach";
}

// In a strongly tilted cell the bonded image is often a diagonal one; every
// bond must be the minimum image and every minimum image within the cutoff a bond.
TEST(ConnectPeriodic, StronglyTiltedCellFindsMinimumImages)
{
    const TCell cell = Cell(15, 15, 15, 90, 90, 20);
    TGroup<RAtom> atoms;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // These two are bonded across the edge along c, to the image displaced by a - b.
    atoms.Add(RAtom::Create("C", cell.GetPositionFromFractionalCoordinate({0.97, 0.03, 0.5})));
    atoms.Add(RAtom::Create("C", cell.GetPositionFromFractionalCoordinate({0.26, 0.74, 0.5})));
    for (int i = 0; i < 78; ++i)
        atoms.Add(RAtom::Create("C", cell.GetPositionFromFractionalCoordinate({unit(rng), unit(rng), unit(rng)})));

    const TMinimumImage image(cell.m_vector, cell.m_boundary);
    std::vector<TBondRow> expected;
    int diagonal = 0;
    for (int i = 0; i < atoms.GetCount(); ++i)
        for (int j = i + 1; j < atoms.GetCount(); ++j) {
            int x, y, z;
            const double d = image.GetVecDiff(atoms[i].GetPosition(), atoms[j].GetPosition(), x, y, z).Norm();
            if (d >= 2 * 0.76 * 1.15) continue;
            expected.emplace_back(i, j, TConnect::GetBondTypeByDistance("C", "C", d), x, y, z);
            diagonal += x != 0 && y != 0;
        }
    ASSERT_GT(diagonal, 0) << "the fixture must bond through an edge of the cell";
    TGroup<RBond> bonds;
    ASSERT_TRUE(TConnect::ConnectCellList(atoms, bonds, cell, {}));
    EXPECT_EQ(Rows(bonds), expected);
    EXPECT_EQ(Rows(Pairwise(atoms, cell)), expected);
}

// Two carbons 1.5 apart once the second is wrapped back by two cells: only
// the cell-list search looks beyond the neighbouring images, and it runs for
// more than 50 atoms only.
TEST(ConnectPeriodic, ExactlyFiftyAtomsSearchPairwise)
{
    const TCell cell = Cell(10, 10, 10, 90, 90, 90);
    for (const int fillers : {48, 49}) {
        TGroup<RAtom> atoms{RAtom::Create("C", 0.5, 5, 5), RAtom::Create("C", 2.0 - 20.0, 5, 5)};
        for (int k = 0; k < fillers; ++k) atoms.Add(RAtom::Create("He", 0.5 + 1.2 * (k % 7), 0.5 + 1.2 * (k / 7), 8.5));
        TGroup<RBond> bonds;
        TConnect::ConnectAll(atoms, bonds, cell, {});
        const std::vector<TBondRow> viaCellList{{0, 1, BOND_SINGLE, 2, 0, 0}};
        EXPECT_EQ(Rows(bonds), atoms.GetCount() > 50 ? viaCellList : std::vector<TBondRow>{})
            << atoms.GetCount() << " atoms";
    }
}

TEST(ConnectSearch, OneAtomAndSulfurSearchesUseNoImagesOrOnlySulfur)
{
    const TCell cell = Cell(6, 10, 10, 90, 90, 90);
    const TGroup<RAtom> atoms{RAtom::Create("C", 0.2, 5, 5), RAtom::Create("C", 1.7, 5, 5),
                              RAtom::Create("C", 5.7, 5, 5), RAtom::Create("S", 0.1, 1, 1),
                              RAtom::Create("S", 2.0, 1, 1), RAtom::Create("S", 4.0, 1, 1)};
    TGroup<RBond> bonds;
    TConnect::ConnectOneAtom(atoms, bonds, 0, 0, 2, {});
    EXPECT_EQ(Rows(bonds), (std::vector<TBondRow>{{0, 1, BOND_SINGLE, 0, 0, 0}})) << "no image, not itself";

    bonds.DeleteAll();
    TConnect::ConnectAllSS(atoms, bonds, cell, {});
    EXPECT_EQ(Rows(bonds),
              (std::vector<TBondRow>{
                  {3, 4, BOND_SINGLE, 0, 0, 0}, {3, 5, BOND_SINGLE, -1, 0, 0}, {4, 5, BOND_SINGLE, 0, 0, 0}}));
}

TEST(ConnectSearch, ContactsWithinCutoffAcrossImages)
{
    const TCell cell = Cell(10, 10, 10, 90, 90, 90);
    const TGroup<RAtom> atoms{RAtom::Create("Ar", 0.5, 5, 5), RAtom::Create("Ar", 9.0, 5, 5),
                              RAtom::Create("Ar", 3.0, 5, 5), RAtom::Create("Ar", 5.0, 5, 5)};
    const auto all = [](const RContact&) { return true; };
    const std::vector<RContact> contacts = TConnect::FindContacts(atoms, cell, {0, 1, 2}, 3.0, all);
    ASSERT_EQ(contacts.size(), 2u) << "atom 3 is not a member";
    const auto& through = contacts[0].m_iAtom2 == 1 ? contacts[0] : contacts[1];
    EXPECT_EQ(through.m_iAtom1, 0);
    EXPECT_EQ(through.m_iPBC, (std::array<int32_t, 3>{-1, 0, 0}));
    EXPECT_NEAR(through.m_dDistance, 1.5, 1e-12);
    EXPECT_TRUE(TConnect::FindContacts(atoms, cell, {0, 1, 2}, 3.0, [](const RContact& c) {
                    return c.m_iAtom2 != 1;
                }).size() == 1);
}

} // namespace
