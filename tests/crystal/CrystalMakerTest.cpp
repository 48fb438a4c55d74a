#include "crystal/CrystalMaker.h"

#include <gtest/gtest.h>

namespace {

RAtom Atom(int element, double x, double y, double z)
{
    RAtom a;
    a.m_iParam = element;
    a.SetPosition({x, y, z});
    return a;
}

TCrystal Cubic(double a, int iSG)
{
    TCrystal cryst;
    cryst.SetConstants(a, a, a, 90, 90, 90);
    cryst.SetSpaceGroup(iSG, 1);
    cryst.m_bDeleteBoundary = true;
    return cryst;
}

TEST(CrystalMakerTest, RockSaltFromTwoAtoms)
{
    TCrystal cryst = Cubic(5.64, 225);
    EXPECT_EQ(cryst.m_strHM, "F m -3 m");
    cryst.m_FracAsym = {Atom(11, 0, 0, 0), Atom(17, 0.5, 0.5, 0.5)};
    TCrystalMaker::Execute(cryst);
    ASSERT_EQ(cryst.m_FracSymm.GetCount(), 8);
    // The asymmetric atoms come first, as given.
    EXPECT_EQ(cryst.m_FracSymm[0].m_iParam, 11);
    EXPECT_EQ(cryst.m_FracSymm[1].GetPosition(), (RVector3{0.5, 0.5, 0.5}));
    EXPECT_NEAR(cryst.m_CartSymm[1].GetPosition().x, 2.82, 1e-12);

    cryst.m_bDeleteBoundary = false;
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 27); // 14 Na on corners and faces, 13 Cl on edges and centre

    cryst.m_bDeleteBoundary = true;
    cryst.m_nA = cryst.m_nB = cryst.m_nC = 2;
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 64);
}

TEST(CrystalMakerTest, AtomOnEverySymmetryElementStaysOne)
{
    TCrystal cryst = Cubic(4, 221);
    cryst.m_FracAsym = {Atom(6, 0, 0, 0)};
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 1);
}

TEST(CrystalMakerTest, CoordinatesWrapIntoTheCell)
{
    TCrystal cryst = Cubic(4, 1);
    cryst.m_FracAsym = {Atom(6, -1e-12, 0.5, 1.0), Atom(8, 1.25, -0.25, 0.5)};
    TCrystalMaker::Execute(cryst);
    ASSERT_EQ(cryst.m_FracSymm.GetCount(), 2);
    EXPECT_NEAR(cryst.m_FracSymm[0].GetPosition().x, 0, 1e-11);
    EXPECT_EQ(cryst.m_FracSymm[0].GetPosition().z, 0);
    EXPECT_EQ(cryst.m_FracSymm[1].GetPosition(), (RVector3{0.25, 0.75, 0.5}));
    EXPECT_EQ(TCrystalMaker::Wrap(1 - 1e-11), -1e-11 + 1 - 1);
}

// Inversion puts the copy of an atom at x on -x, 2x away across the face of a
// 10 A cell: 0.02 A is one atom, 0.04 A two.
TEST(CrystalMakerTest, CopiesCloserThanTheMergeDistanceAreOne)
{
    for (const auto& [x, count] : {std::pair{0.001, 1}, std::pair{0.002, 2}}) {
        TCrystal cryst = Cubic(10, 2);
        cryst.m_FracAsym = {Atom(6, x, 0, 0.5)};
        TCrystalMaker::Execute(cryst);
        EXPECT_EQ(cryst.m_FracSymm.GetCount(), count) << x;
    }
}

TEST(CrystalMakerTest, DifferentElementsOnOneSiteAreKept)
{
    TCrystal cryst = Cubic(4, 221);
    cryst.m_FracAsym = {Atom(38, 0, 0, 0), Atom(83, 0, 0, 0), Atom(8, 0.5, 0, 0)};
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 5);
}

TEST(CrystalMakerTest, WithoutOperationsTheIdentityIsUsed)
{
    TCrystal cryst = Cubic(4, 1);
    cryst.m_SymOpers.DeleteAll();
    cryst.m_FracAsym = {Atom(6, 0.1, 0.2, 0.3), Atom(6, 0.4, 0.2, 0.3)};
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 2);
}

TEST(CrystalMakerTest, CutsKeepTheAtomsInside)
{
    TCrystal cryst = Cubic(5.64, 225);
    cryst.m_FracAsym = {Atom(11, 0, 0, 0), Atom(17, 0.5, 0.5, 0.5)};
    cryst.m_CutStyle = CS_CLUSTER;
    cryst.m_vPosSphere = {0, 0, 0};
    cryst.m_dRadius = 2.9;
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 4); // the Na at the origin and three Cl on the axes
    cryst.m_CutStyle = CS_PLANE;
    cryst.m_Miller = {0, 0, 1, 0, 0.25};
    TCrystalMaker::Execute(cryst);
    EXPECT_EQ(cryst.m_FracSymm.GetCount(), 4); // the z = 0 layer
}

} // namespace
