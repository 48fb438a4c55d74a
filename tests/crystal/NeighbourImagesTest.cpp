#include "crystal/NeighbourImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TModel CubicCell(double a)
{
    TModel model;
    model.m_Cell.SetLengthAngles(a, a, a, 90, 90, 90);
    return model;
}

void ExpectNear(const RVector3& actual, const RVector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST(NeighbourImages, WithoutAPeriodicAxisThePositionsStayAsTheyAre)
{
    TModel model;
    model.m_Atoms.Add(RAtom::Create("C", 12, -3, 0));
    EXPECT_EQ(PositionsWithNeighbourImages(model).size(), 1u);
    EXPECT_EQ(PositionsWithNeighbourImages(model)[0], (RVector3{12, -3, 0}));

    model = CubicCell(10);
    model.m_Atoms.Add(RAtom::Create("C", 12, -3, 0));
    model.m_Cell.m_boundary = {BOUNDARY_NONE, BOUNDARY_NONE, BOUNDARY_NONE};
    EXPECT_EQ(PositionsWithNeighbourImages(model).size(), 1u);
}

TEST(NeighbourImages, PacksMakesMoleculesWholeAndAddsOneLayerOfImages)
{
    TModel model = CubicCell(10);
    model.m_Atoms.Add(RAtom::Create("O", 9.8, 5, 25));  // z packs to 5
    model.m_Atoms.Add(RAtom::Create("H", 10.6, 5, 5));  // bonded across the x face
    model.m_Atoms.Add(RAtom::Create("Ar", -1, 2, 3));   // packs to x = 9
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    const std::vector<RVector3> points = PositionsWithNeighbourImages(model);
    ASSERT_EQ(points.size(), 27u * 3u);
    ExpectNear(points[0], {9.8, 5, 5});
    ExpectNear(points[1], {10.6, 5, 5});
    ExpectNear(points[2], {9, 2, 3});
    for (size_t k = 3; k < points.size(); ++k) { // every image is a whole-cell shift of its atom
        const RVector3 shift = points[k] - points[k % 3];
        for (const double s : {shift.x, shift.y, shift.z}) EXPECT_NEAR(s, 10.0 * std::round(s / 10.0), 1e-9);
        EXPECT_GT(shift.Norm(), 9.0);
    }

    model.m_Cell.m_boundary[2] = BOUNDARY_NONE; // a slab: images along x and y only
    EXPECT_EQ(PositionsWithNeighbourImages(model).size(), 9u * 3u);
}

TEST(NeighbourImages, ANetworkThatWrapsOntoItselfKeepsItsPackedPositions)
{
    // An endless chain along x: the third bond closes through the next cell.
    TModel model = CubicCell(3);
    for (const double x : {0.5, 1.5, 2.5}) model.m_Atoms.Add(RAtom::Create("C", x + 3, 1, 1));
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(1, 2, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(2, 0, BOND_SINGLE));
    const std::vector<RVector3> points = PositionsWithNeighbourImages(model);
    ExpectNear(points[0], {0.5, 1, 1});
    ExpectNear(points[1], {1.5, 1, 1});
    ExpectNear(points[2], {2.5, 1, 1});
}

} // namespace
