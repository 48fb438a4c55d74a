/*
 * Tests parsing of GAMESS output fixtures. ParseGamessOutput turns lines into an RQMOutput with
 * energies, frames, vibrational modes, excitations, orbitals and Mulliken charges.
 * ReadGamessOutputFile and ReadGamessOutputSteps fill a TMainModel and its RCalcResult, and
 * ApplyQMOutput copies a parsed output into a model. Expected values come from the fixtures
 * themselves. Later tests cut a fixture short or build small Mulliken tables by hand to check
 * partial and damaged input.
 */
#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "solvers/GamessOutput.h"
#include "solvers/OutputText.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// A failed read is only recorded, and the parser then runs on whatever lines were read.
RQMOutput Parse(const std::string& relative)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(FixturePath(relative), lines));
    return ParseGamessOutput(lines);
}

} // namespace

// Atom counts and last energies as the fixtures' expected.md lists them.
TEST(GamessOutput, AtomsAndFinalEnergyOfEachFixture)
{
    // scfEnergies is the count of SCF energies the parser collects. The optimisation fixture has
    // 7, one per step.
    struct Case {
        const char* file;
        int atoms;
        double finalEnergy;
        size_t scfEnergies;
    };
    const Case cases[] = {
        {"us2018_dvb_gopt_a.out", 20, -382.0506677654, 7},
        {"us2018_dvb_ir.out", 20, -382.0506353313, 1},
        {"us2018_dvb_td.out", 20, -384.6644423987, 1},
        {"us2018_water_mp2.out", 3, -75.0022821133, 1},
        {"firefly8_dvb_raman_crlf.out", 20, -379.7781084987, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = FixturePath(std::string("gamess/") + c.file);
        EXPECT_TRUE(IsGamessOutput(path));
        TMainModel model;
        std::string error;
        ASSERT_TRUE(ReadGamessOutputFile(path, model, error)) << error;
        EXPECT_EQ(model.GetAtomCount(), c.atoms);
        ASSERT_TRUE(model.m_pCalcResult);
        const RCalcResult& result = *model.m_pCalcResult;
        EXPECT_EQ(result.program, "gamess");
        EXPECT_EQ(result.normalTermination, true);
        ASSERT_TRUE(result.finalEnergy);
        EXPECT_DOUBLE_EQ(*result.finalEnergy, c.finalEnergy);
        EXPECT_EQ(result.charge, 0);
        EXPECT_EQ(result.multiplicity, 1);
        // One Mulliken charge per atom, so a table read short or twice fails here.
        EXPECT_EQ(result.charges.at("mulliken").size(), static_cast<size_t>(c.atoms));
        // The SCF energy count is checked on the parsed output of the same file.
        EXPECT_EQ(Parse(std::string("gamess/") + c.file).scfEnergies.size(), c.scfEnergies);
        EXPECT_TRUE(result.status.empty());
    }
}

TEST(GamessOutput, OptimisationStepsAreFramesEndingAtTheConvergedGeometry)
{
    const RQMOutput out = Parse("gamess/us2018_dvb_gopt_a.out");
    // Seven frames, matching the seven SCF energies counted for this fixture.
    ASSERT_EQ(out.frames.size(), 7u);
    // The first frame holds the starting geometry's energy; the last one equals the fixture's
    // final energy.
    EXPECT_DOUBLE_EQ(*out.frames.front().energy, -382.0506353326);
    EXPECT_DOUBLE_EQ(*out.frames.back().energy, -382.0506677654);
    EXPECT_EQ(out.optimizationCompleted, true);
    ASSERT_TRUE(out.finalGeometry);
    // the first atom of the located equilibrium geometry
    EXPECT_DOUBLE_EQ(out.finalGeometry->positions[0].x, 1.4168673288);
    EXPECT_DOUBLE_EQ(out.finalGeometry->positions[0].y, -0.2341505881);
    EXPECT_DOUBLE_EQ(out.mulliken[0], -0.004473); // the last population analysis
    // the first geometry is the input one, printed in bohr
    TMainModel final;
    TGroup<TMainModel> frames;
    std::string error;
    ASSERT_TRUE(ReadGamessOutputSteps(FixturePath("gamess/us2018_dvb_gopt_a.out"), final, frames, error));
    EXPECT_EQ(frames.GetCount(), 7);
    // The final model has as many atoms as the last of the seven frames.
    EXPECT_EQ(final.GetAtomCount(), frames[6].GetAtomCount());
    ASSERT_TRUE(final.m_pCalcResult);
    EXPECT_EQ(final.m_pCalcResult->frames, 7);
}

TEST(GamessOutput, VibrationsWithoutRigidModesCarryIntensitiesAndDisplacements)
{
    const RQMOutput ir = Parse("gamess/us2018_dvb_ir.out");
    // 54 modes is 3·20-6 for 20 atoms, so the six rigid modes are left out.
    ASSERT_EQ(ir.prop.m_modes.size(), 54u);
    const RVibMode& first = ir.prop.m_modes.front();
    EXPECT_DOUBLE_EQ(first.freq, 47.87);
    // The printed intensity of 0.00070 is expected scaled by 42.2561.
    EXPECT_NEAR(first.intensity[VIB_IR], 0.00070 * 42.2561, 1e-9);
    // There is one displacement vector per atom.
    ASSERT_EQ(first.displacement.size(), 20u);
    EXPECT_DOUBLE_EQ(first.displacement[0].y, 0.0);
    EXPECT_DOUBLE_EQ(ir.prop.m_modes.back().freq, 3546.79);
    EXPECT_TRUE(ir.prop.HasIntensity(VIB_IR));
    // The IR run carries no Raman intensities, so HasIntensity tells the two kinds apart.
    EXPECT_FALSE(ir.prop.HasIntensity(VIB_RAMAN));

    const RQMOutput raman = Parse("gamess/firefly8_dvb_raman_crlf.out");
    ASSERT_EQ(raman.prop.m_modes.size(), 54u);
    EXPECT_DOUBLE_EQ(raman.prop.m_modes[0].freq, 38.65);
    EXPECT_DOUBLE_EQ(raman.prop.m_modes.back().intensity[VIB_RAMAN], 127.155);
    EXPECT_TRUE(raman.prop.HasIntensity(VIB_RAMAN));
    EXPECT_EQ(raman.prop.m_modes.back().displacement.size(), 20u);
}

TEST(GamessOutput, ExcitedStatesOrbitalsAndCorrelatedEnergies)
{
    const RQMOutput td = Parse("gamess/us2018_dvb_td.out");
    // There are ten excited states, in printed order, each with its symmetry label.
    ASSERT_EQ(td.prop.m_excitations.size(), 10u);
    EXPECT_EQ(td.prop.m_excitations[0].label, "Singlet-BU");
    EXPECT_DOUBLE_EQ(td.prop.m_excitations[0].ev, 4.487681);
    EXPECT_DOUBLE_EQ(td.prop.m_excitations[0].f, 0.672234);
    // 1239.84/4.487681 is about 276.28, which agrees with the eV value within the 0.01 tolerance.
    EXPECT_NEAR(td.prop.m_excitations[0].nm, 276.28, 0.01);
    EXPECT_EQ(td.prop.m_excitations[2].label, "Singlet-AG");
    EXPECT_EQ(td.prop.m_iHomoAlpha, 34);
    EXPECT_EQ(td.prop.m_alphaEnergies.size(), 110u);

    const RQMOutput mp2 = Parse("gamess/us2018_water_mp2.out");
    ASSERT_EQ(mp2.mp2Energies.size(), 1u);
    // With MP2 energies present, Energies() returns them rather than the SCF list.
    EXPECT_EQ(mp2.Energies(), mp2.mp2Energies);
    EXPECT_EQ(mp2.prop.m_alphaEnergies.size(), 7u);
    EXPECT_EQ(mp2.prop.m_iHomoAlpha, 4);
    // The final energy is the MP2 one, so it differs from the last SCF energy.
    EXPECT_NE(mp2.scfEnergies.back(), *mp2.FinalEnergy());
}

// A run cut short keeps what it printed and says so; one without any
// geometry reports that instead of an empty structure.
TEST(GamessOutput, TruncatedOutputKeepsValuesReadSoFar)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(FixturePath("gamess/us2018_dvb_gopt_a.out"), lines));
    lines.resize(2200); // inside the second optimisation step
    const RQMOutput cut = ParseGamessOutput(lines);
    EXPECT_FALSE(cut.normalTermination);
    // Only two SCF energies were printed before the cut, and a warning marks the run as
    // incomplete.
    EXPECT_EQ(cut.scfEnergies.size(), 2u);
    EXPECT_FALSE(cut.warning.empty());
    TMainModel model;
    std::string error;
    // A truncated output still applies, using the last geometry read.
    ASSERT_TRUE(ApplyQMOutput(cut, model, error));
    EXPECT_EQ(model.GetAtomCount(), 20);
    EXPECT_EQ(model.m_pCalcResult->normalTermination, false);

    lines.resize(150); // before any geometry
    // With no geometry the apply fails with a fixed message and leaves the model's previous 20
    // atoms in place.
    EXPECT_FALSE(ApplyQMOutput(ParseGamessOutput(lines), model, error));
    EXPECT_EQ(error, "Coordinates not found.");
    EXPECT_EQ(model.GetAtomCount(), 20);
}

// Atom numbers must count up from 1; a damaged table ends where they stop.
TEST(GamessOutput, MullikenTableWithBadNumbersEndsThere)
{
    // Each case is a list of table rows and the charges expected from them.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::vector<double> charges;
    } cases[] = {
        {"starts at zero", {"    0 O             8.339215   -0.339215         8.237863   -0.237863"}, {}},
        {"skips a number",
         {"    1 O             8.339215   -0.339215         8.237863   -0.237863",
          "    3 H             0.830393    0.169607         0.881068    0.118932"},
         {-0.339215}},
        {"repeated row wins",
         {"    1 O             8.339215   -0.339215         8.237863   -0.237863",
          "    1 O             8.339215   -0.300000         8.237863   -0.237863"},
         {-0.3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These are the two header lines the parser looks for before the rows.
        std::vector<std::string> lines = {"          TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS",
                                          "       ATOM         MULL.POP.    CHARGE          LOW.POP.     CHARGE"};
        lines.insert(lines.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(ParseGamessOutput(lines).mulliken, c.charges);
    }
}
