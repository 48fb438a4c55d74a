// Water models: the table both ways, the one-molecule templates and the
// recognition from charges.
#include "mdbuild/WaterModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WaterModelTest, TableBothWays)
{
    struct RCase {
        EWaterModel model;
        const char* label;
        const char* groName;
        const char* groFile;
        int sites;
    };
    const RCase cases[] = {
        {WATER_SPCE, "3-site (SPC/E)", "spce", "spc216.gro", 3}, {WATER_SPC, "", "spc", "spc216.gro", 3},
        {WATER_TIP3P, "", "tip3p", "spc216.gro", 3},             {WATER_TIP4P, "4-site (TIP4P)", "tip4p", "tip4p.gro", 4},
        {WATER_TIP5P, "5-site (TIP5P)", "tip5p", "tip5p.gro", 5}, {WATER_UNKNOWN, "", "", "", 1},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.groName);
        EXPECT_EQ(TWaterModel::WaterModelToLabel(c.model), c.label);
        EXPECT_EQ(TWaterModel::WaterModelToGroWaterName(c.model), c.groName);
        EXPECT_EQ(TWaterModel::GetWaterGroFile(c.model), c.groFile);
        EXPECT_EQ(TWaterModel::GetNsiteWater(c.model), c.sites);
        if (*c.label) {
            EXPECT_EQ(TWaterModel::LabelToWaterModel(c.label), c.model);
        }
        if (*c.groName) {
            EXPECT_EQ(TWaterModel::GroWaterNameToWaterModel(c.groName), c.model);
        }
    }
    // Labels that match none, including the empty label of SPC and TIP3P.
    for (const char* label : {"", "SPC/E", "4-site (tip4p)"}) {
        EXPECT_EQ(TWaterModel::LabelToWaterModel(label), WATER_UNKNOWN) << label;
        EXPECT_EQ(TWaterModel::GetNsiteWater(label), 1) << label;
    }
    EXPECT_EQ(TWaterModel::GetWaterGroFile("5-site (TIP5P)"), "tip5p.gro");
}

TEST(WaterModelTest, TemplatesCarryChargesBondsAndNoPositions)
{
    struct RCase {
        EWaterModel model;
        std::vector<double> charges;
    };
    const RCase cases[] = {
        {WATER_SPCE, {-0.8476, 0.4238, 0.4238}},
        {WATER_TIP3P, {-0.8476, 0.4238, 0.4238}},
        {WATER_TIP4P, {0, 0.52, 0.52, -1.04}},
        {WATER_TIP5P, {0, 0.241, 0.241, -0.241, -0.241}},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(TWaterModel::WaterModelToGroWaterName(c.model));
        const TMainModel water = TWaterModel::GetModelWaterNoPos(c.model);
        ASSERT_EQ(water.GetAtomCount(), static_cast<int>(c.charges.size()));
        EXPECT_TRUE(water.m_bHasChargeUser);
        EXPECT_EQ(water.GetBondCount(), water.GetAtomCount() - 1); // every site bonded to O
        double total = 0;
        for (int i = 0; i < water.GetAtomCount(); ++i) {
            EXPECT_NEAR(water.m_Atoms[i].m_dChargeUser, c.charges[i], 1e-12);
            EXPECT_EQ(water.m_Atoms[i].GetPosition().Norm(), 0.0);
            total += water.m_Atoms[i].m_dChargeUser;
        }
        EXPECT_NEAR(total, 0.0, 1e-12);
        EXPECT_EQ(water.m_Atoms[0].GetElement(), "O");
        EXPECT_EQ(water.m_Atoms[1].GetElement(), "H");
        for (int i = 3; i < water.GetAtomCount(); ++i) EXPECT_EQ(water.m_Atoms[i].GetElement(), "Lp");

        // The positioned molecule has the model's O-H length.
        const TMainModel placed = TWaterModel::GetModelWater(c.model);
        const double rOH = TWaterModel::GetNsiteWater(c.model) == 3 ? 1.0 : 0.9572;
        EXPECT_NEAR(placed.GetAtomDistance(0, 1), rOH, 1e-9);
        EXPECT_NEAR(placed.GetAtomDistance(0, 2), rOH, 1e-9);
    }
}

TEST(WaterModelTest, RecognitionKnowsThreeChargeSets)
{
    struct RCase {
        int sites;
        double neg, h;
        EWaterModel model;
    };
    const RCase cases[] = {
        {3, -0.8476, 0.4238, WATER_SPCE},   {3, -0.8470, 0.4245, WATER_SPCE},
        {3, -0.80, 0.40, WATER_UNKNOWN},    {3, -0.834, 0.417, WATER_UNKNOWN},
        {4, -1.04, 0.52, WATER_TIP4P},      {4, -1.042, 0.52, WATER_UNKNOWN},
        {5, -0.241, 0.241, WATER_TIP5P},    {3, -1.04, 0.52, WATER_UNKNOWN},
    };
    for (const RCase& c : cases)
        EXPECT_EQ(TWaterModel::GetWaterModel(c.sites, c.neg, c.h), c.model) << c.sites << " " << c.neg << " " << c.h;
}

} // namespace
