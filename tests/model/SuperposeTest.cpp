#include "model/Superpose.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Superpose, RecoversAProperRotationOfPlanarAndSpatialSets)
{
    const RMatrix33 turn = RMatrix33::GetRotMatARoundS(RVector3{1, 2, 3}.GetNormalized(), 1.1);
    const RVector3 shift{5, -2, 0.5};
    const std::vector<std::vector<RVector3>> sets = {
        {{0, 0, 0}, {0.96, 0, 0}, {-0.24, 0.93, 0}},                 // planar: a reflection fits as well
        {{0, 0, 0.1}, {0.94, 0, -0.25}, {-0.47, 0.81, -0.25}, {-0.47, -0.81, -0.25}},
    };
    for (const std::vector<RVector3>& from : sets) {
        std::vector<RVector3> to;
        for (const RVector3& p : from) to.push_back(turn * p + shift);
        const RMatrix33 r = BestRotation(from, to);
        EXPECT_NEAR(r.Determinant(), 1.0, 1e-9);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.e[static_cast<size_t>(k)], turn.e[static_cast<size_t>(k)], 1e-9);
    }
    EXPECT_EQ(BestRotation({{1, 2, 3}}, {{4, 5, 6}}), RMatrix33::Create(1.0));
}
