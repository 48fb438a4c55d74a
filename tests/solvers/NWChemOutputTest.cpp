#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "solvers/NWChemOutput.h"
#include "solvers/OutputText.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

RQMOutput Parse(const std::string& relative)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(FixturePath(relative), lines));
    return ParseNWChemOutput(lines);
}

} // namespace

// Atom counts and last energies as the fixtures' expected.md lists them.
TEST(NWChemOutput, AtomsAndFinalEnergyOfEachFixture)
{
    struct Case {
        const char* file;
        int atoms;
        double finalEnergy;
        size_t scfEnergies;
    };
    const Case cases[] = {
        {"nw70_dvb_gopt_ks.out", 20, -382.308261640255, 7},
        {"nw70_dvb_ir.out", 20, -382.308240734642, 1},
        {"nw70_dvb_td.out", 20, -382.308240767193, 1},
        {"nw70_water_mp2.out", 3, -75.002378700325, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = FixturePath(std::string("nwchem/") + c.file);
        EXPECT_TRUE(IsNWChemOutput(path));
        TMainModel model;
        std::string error;
        ASSERT_TRUE(ReadNWChemOutputFile(path, model, error)) << error;
        EXPECT_EQ(model.GetAtomCount(), c.atoms);
        ASSERT_TRUE(model.m_pCalcResult);
        const RCalcResult& result = *model.m_pCalcResult;
        EXPECT_EQ(result.program, "nwchem");
        EXPECT_EQ(result.normalTermination, true);
        ASSERT_TRUE(result.finalEnergy);
        EXPECT_DOUBLE_EQ(*result.finalEnergy, c.finalEnergy);
        EXPECT_EQ(result.charge, 0);
        EXPECT_EQ(result.multiplicity, 1);
        EXPECT_EQ(Parse(std::string("nwchem/") + c.file).scfEnergies.size(), c.scfEnergies);
    }
}

TEST(NWChemOutput, OptimisationStepsAreFramesWithTheirFirstEnergy)
{
    const RQMOutput out = Parse("nwchem/nw70_dvb_gopt_ks.out");
    ASSERT_EQ(out.frames.size(), 4u); // steps 0 to 3; the converged geometry is step 3 printed again
    EXPECT_DOUBLE_EQ(*out.frames[0].energy, -382.308236371958);
    EXPECT_DOUBLE_EQ(*out.frames[1].energy, -382.308260637286);
    EXPECT_DOUBLE_EQ(*out.frames[3].energy, -382.308261640255);
    EXPECT_EQ(out.optimizationCompleted, true);
    EXPECT_EQ(out.prop.m_iHomoAlpha, 34);
    EXPECT_EQ(out.prop.m_alphaEnergies.size(), 60u);
    EXPECT_DOUBLE_EQ(out.prop.m_alphaEnergies[0], -1.002022e+01); // the last analysis printed
}

TEST(NWChemOutput, ProjectedModesCarryIrIntensitiesAndDisplacements)
{
    const RQMOutput ir = Parse("nwchem/nw70_dvb_ir.out");
    ASSERT_EQ(ir.prop.m_modes.size(), 54u);
    EXPECT_DOUBLE_EQ(ir.prop.m_modes[0].freq, 49.01);
    EXPECT_DOUBLE_EQ(ir.prop.m_modes[0].intensity[VIB_IR], 0.030);
    EXPECT_DOUBLE_EQ(ir.prop.m_modes[2].intensity[VIB_IR], 0.350);
    EXPECT_DOUBLE_EQ(ir.prop.m_modes.back().freq, 3546.65);
    ASSERT_EQ(ir.prop.m_modes[0].displacement.size(), 20u);
    EXPECT_TRUE(ir.prop.HasIntensity(VIB_IR));
    EXPECT_FALSE(ir.optimizationCompleted.has_value());
}

TEST(NWChemOutput, TddftRootsMp2AndMullikenCharges)
{
    const RQMOutput td = Parse("nwchem/nw70_dvb_td.out");
    ASSERT_FALSE(td.prop.m_excitations.empty());
    EXPECT_EQ(td.prop.m_excitations[0].label, "Singlet-BU");
    EXPECT_DOUBLE_EQ(td.prop.m_excitations[0].ev, 5.3354);
    EXPECT_DOUBLE_EQ(td.prop.m_excitations[0].f, 0.1611342389);
    EXPECT_EQ(td.prop.m_excitations[2].label, "Singlet-AG");

    const RQMOutput mp2 = Parse("nwchem/nw70_water_mp2.out");
    EXPECT_DOUBLE_EQ(mp2.scfEnergies.back(), -74.964328768125);
    EXPECT_EQ(mp2.Energies(), mp2.mp2Energies);
    // the file prints electrons per atom: oxygen holds 8.34 of them
    ASSERT_EQ(mp2.mulliken.size(), 3u);
    EXPECT_NEAR(mp2.mulliken[0], -0.34, 1e-12);
    EXPECT_NEAR(mp2.mulliken[1], 0.17, 1e-12);
}

TEST(NWChemOutput, TruncatedOutputKeepsValuesReadSoFar)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(FixturePath("nwchem/nw70_dvb_gopt_ks.out"), lines));
    lines.resize(2600); // inside the second optimisation step
    const RQMOutput cut = ParseNWChemOutput(lines);
    EXPECT_FALSE(cut.normalTermination);
    EXPECT_FALSE(cut.warning.empty());
    EXPECT_EQ(cut.frames.size(), 2u);
    EXPECT_EQ(cut.optimizationCompleted, false);
    TMainModel model;
    std::string error;
    ASSERT_TRUE(ApplyQMOutput(cut, model, error));
    EXPECT_EQ(model.GetAtomCount(), 20);
}
