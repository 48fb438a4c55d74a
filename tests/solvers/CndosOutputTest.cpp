/*
 * Parses the ethylene CNDO/S listing fixture and checks the geometry, SCF energy, orbital energies
 * and excited states it yields, both for the whole file and for copies cut short or damaged at
 * chosen lines. LineOf finds a section header and ParseHead keeps only the listing's first n
 * lines, so a test can cut the text at a known point and check that what came before the cut
 * survives. The last test opens the same fixture through the general file dispatcher into a
 * TMainModel and through ReadQMOutputProp, and checks that a listing with no geometry is refused.
 */
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "model/PhysConst.h"
#include "solvers/CndosOutput.h"
#include "solvers/OutputText.h"
#include "solvers/SolverFormats.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kListing = "cndos/ethylene.lst";

std::vector<std::string> ListingLines()
{
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(FixturePath(kListing), lines));
    return lines;
}

// The first n lines of the listing.
RQMOutput ParseHead(size_t n)
{
    std::vector<std::string> lines = ListingLines();
    // min keeps resize from padding a short listing with empty lines when n exceeds its length.
    lines.resize(std::min(n, lines.size()));
    return ParseCndosOutput(lines);
}

// Returns the zero-based index of the first line containing marker, so ParseHead(LineOf(m)) keeps
// everything before the marker line and drops the line itself.
size_t LineOf(const std::string& marker)
{
    const std::vector<std::string> lines = ListingLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (Has(lines[i], marker)) return i;
    ADD_FAILURE() << marker;
    return 0;
}

} // namespace

TEST(CndosOutput, ExcitedStatesOrbitalsAndGeometry)
{
    const RQMOutput out = ParseHead(1000);
    EXPECT_EQ(out.program, "cndos");
    EXPECT_TRUE(out.normalTermination);
    EXPECT_TRUE(out.warning.empty());
    ASSERT_TRUE(out.finalGeometry);
    EXPECT_EQ(out.finalGeometry->numbers, (std::vector<int>{6, 6, 1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(out.finalGeometry->positions[5].z, -1.2321);
    ASSERT_EQ(out.scfEnergies.size(), 1u);
    // The listing gives the energy in eV and the parser stores it in hartree.
    EXPECT_DOUBLE_EQ(out.scfEnergies[0], -340.28175 / PhysConst::kHartreeEV);
    EXPECT_TRUE(out.prop.m_bHasChargeMulti);
    EXPECT_EQ(out.prop.m_iMultiplicity, 1);

    ASSERT_EQ(out.prop.m_alphaEnergies.size(), 12u);
    EXPECT_EQ(out.prop.m_iHomoAlpha, 5);
    EXPECT_DOUBLE_EQ(out.prop.m_alphaEnergies[6], 1.2275 / PhysConst::kHartreeEV);

    struct State {
        const char* label;
        double ev, f;
        const char* transitions;
    };
    // Singlets come first and then triplets, each labelled with its multiplicity and symmetry, and
    // transitions are written as "from->to(coefficient)".
    const State expected[] = {
        {"Singlet-B3U", 6.1473, 0.0, "6->8(0.97)"},
        {"Singlet-B1U", 7.4162, 0.4012, "6->7(0.99)"},
        {"Singlet-B2G", 8.0331, 0.0210, "5->7(0.91) 6->9(0.30)"},
        {"Triplet-B1U", 3.9020, 0.0, "6->7(0.99)"},
        {"Triplet-B3U", 6.6845, 0.0, "6->8(0.98)"},
    };
    ASSERT_EQ(out.prop.m_excitations.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const RExcitation& state = out.prop.m_excitations[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(state.label, expected[k].label);
        EXPECT_DOUBLE_EQ(state.ev, expected[k].ev);
        // The listing's own wavelengths are rounded; ours come from the energy.
        EXPECT_NEAR(state.nm, PhysConst::kHcEVnm / expected[k].ev, 1e-9);
        EXPECT_DOUBLE_EQ(state.f, expected[k].f);
        EXPECT_EQ(state.transitions, expected[k].transitions);
    }
}

// A listing cut anywhere keeps what came before the cut and says it is incomplete.
TEST(CndosOutput, CutListingKeepsWhatWasRead)
{
    struct Case {
        const char* cutBefore;
        // For example, extra 0 on "MO ENERGIES" cuts just before that header, so six atoms are
        // read but no orbitals; extra 4 on "SINGLET EXCITED" keeps the header and three lines
        // after it, enough for two states.
        size_t extra; // lines kept after the marker line
        int atoms;
        size_t orbitals, states;
    };
    const Case cases[] = {
        {"INPUT COORDINATES", 4, 2, 0, 0},
        {"MO ENERGIES", 0, 6, 0, 0},
        {"SINGLET EXCITED", 4, 6, 12, 2},
        {"TRIPLET EXCITED", 2, 6, 12, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutBefore);
        const RQMOutput out = ParseHead(LineOf(c.cutBefore) + c.extra);
        EXPECT_FALSE(out.normalTermination);
        EXPECT_FALSE(out.warning.empty());
        ASSERT_TRUE(out.finalGeometry);
        EXPECT_EQ(out.finalGeometry->numbers.size(), static_cast<size_t>(c.atoms));
        EXPECT_EQ(out.prop.m_alphaEnergies.size(), c.orbitals);
        EXPECT_EQ(out.prop.m_excitations.size(), c.states);
    }
}

// A garbled row ends its block; rows out of sequence do not join it.
TEST(CndosOutput, GarbledRowsEndTheirBlock)
{
    std::vector<std::string> lines = ListingLines();
    // Line +3 of the singlet block is state 2; its bad number ends the block, so states 2 and 3
    // are lost.
    lines[LineOf("SINGLET EXCITED") + 3] = "    2    7.41x2   167.18   0.4012    B1U   6->7(0.99)";
    // The first triplet row is given number 7 instead of 1, so the whole triplet block is dropped
    // and only the first singlet remains.
    lines[LineOf("TRIPLET EXCITED") + 2] = "    7    3.9020   317.75   0.0000    B1U   6->7(0.99)";
    const RQMOutput out = ParseCndosOutput(lines);
    ASSERT_EQ(out.prop.m_excitations.size(), 1u);
    EXPECT_EQ(out.prop.m_excitations[0].label, "Singlet-B3U");
}

TEST(CndosOutput, OpensThroughTheDispatcherForTheUvWindowAndJson)
{
    // The scoped home and format registry keep registrations made here from leaking into other
    // tests.
    ScopedUserHome home;
    ScopedFileFormats formats;
    AddSolverFormats(FileFormats());
    TMainModel model;
    ASSERT_TRUE(OpenFile(FixturePath(kListing), model));
    EXPECT_EQ(model.GetAtomCount(), 6);
    // The five bonds, one C-C and four C-H, are derived from the parsed positions, as the listing
    // gives atoms only.
    EXPECT_EQ(model.GetBondCount(), 5);
    ASSERT_NE(model.m_pCalcResult, nullptr);
    EXPECT_EQ(model.m_pCalcResult->program, "cndos");
    ASSERT_EQ(model.m_pCalcResult->excitedStates.size(), 5u);
    EXPECT_EQ(model.m_pCalcResult->excitedStates[1].label, "Singlet-B1U");

    TQMProp prop;
    std::string error;
    ASSERT_TRUE(ReadQMOutputProp(FixturePath(kListing), prop, error)) << error;
    EXPECT_EQ(prop.m_excitations.size(), 5u);

    // No geometry: the file does not open and says why.
    TempDir dir;
    const std::string empty = (dir.Path() / "empty.lst").string();
    // Only the title line is written, so no geometry is found and ReadCndosOutputFile must fail
    // with a message and leave the model without atoms.
    WriteText(empty, " CNDO/S  SEMIEMPIRICAL MO CALCULATION\n");
    TMainModel untouched;
    EXPECT_FALSE(ReadCndosOutputFile(empty, untouched, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(untouched.GetAtomCount(), 0);
}
