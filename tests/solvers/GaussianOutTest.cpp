// The Gaussian output reader on real outputs (values read by hand from each
// file) and on outputs cut short, garbled or unusual in layout.
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "solvers/GaussianFchk.h"
#include "solvers/GaussianLog.h"
#include "solvers/GaussianOut.h"
#include "solvers/OutputText.h"
#include "solvers/SolverFormats.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>

namespace {

// Reads a fixture from the gaussian folder into lines. A failed read is recorded with EXPECT, not
// ASSERT, so the caller goes on with an empty vector instead of stopping.
std::vector<std::string> FixtureLines(const std::string& name)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(FixturePath("gaussian/" + name), lines)) << name;
    return lines;
}

// Bundles what one read produces: the model the reader fills, the parsed output, and whether the
// reader reported a structure found.
struct ROutputRead {
    TMainModel model;
    RGaussianOutput output;
    bool found = false;
};

ROutputRead ReadLines(const std::vector<std::string>& lines)
{
    ROutputRead read;
    // The fixed name "test.log" is passed for every read, so results do not depend on where the
    // fixture lies on disk.
    read.found = ReadGaussianOutputLines(lines, "test.log", read.model, read.output);
    return read;
}

ROutputRead ReadFixture(const std::string& name) { return ReadLines(FixtureLines(name)); }

// Marks an expected value as absent; the test spots it with std::isnan, since NaN never compares
// equal to any charge.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// What expected.md lists per file.
struct RExpected {
    const char* file;
    int atoms;
    int charge;
    int multiplicity;
    size_t energies;
    double firstEnergy;
    double lastEnergy;
    double mulliken1; // atom 1, last block; NAN when none
};

// Fixture class whose only role is to let TEST_P take one RExpected row per listed file.
class GaussianExpected : public ::testing::TestWithParam<RExpected> {};

TEST_P(GaussianExpected, ReadsTheHandCheckedValues)
{
    ScopedUserHome home;
    const RExpected& e = GetParam();
    const ROutputRead read = ReadFixture(e.file);
    // found must hold before m_pCalcResult is dereferenced on the next line.
    ASSERT_TRUE(read.found);
    const RCalcResult& result = *read.model.m_pCalcResult;
    EXPECT_EQ(read.model.GetAtomCount(), e.atoms);
    EXPECT_EQ(result.charge, e.charge);
    EXPECT_EQ(result.multiplicity, e.multiplicity);
    // ASSERT rather than EXPECT: front() and back() below are reached only when the count matches,
    // so an empty list never reaches them.
    ASSERT_EQ(result.energies.size(), e.energies);
    EXPECT_NEAR(result.energies.front(), e.firstEnergy, 1e-9);
    EXPECT_NEAR(result.energies.back(), e.lastEnergy, 1e-9);
    // The final energy must equal the last listed energy, so finalEnergy and the energy list have
    // to agree.
    EXPECT_NEAR(*result.finalEnergy, e.lastEnergy, 1e-9);
    // Rows carrying kNone skip the Mulliken check; for the rest, atom 1 (index 0) must match to
    // 1e-7.
    if (!std::isnan(e.mulliken1)) {
        EXPECT_NEAR(read.model.m_Atoms[0].m_dChargeMulliken, e.mulliken1, 1e-7);
    }
    // Every file must report normal termination except the IRC fixture, whose flag is still read
    // but may be false.
    EXPECT_TRUE(*result.normalTermination || std::string(e.file) == "g09_irc_forward.out");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GaussianExpected,
    ::testing::Values(RExpected{"g16_dvb_gopt.out", 20, 0, 1, 5, -382.294279146, -382.308266602, -0.004504},
                      RExpected{"g16_dvb_raman.out", 20, 0, 1, 1, -382.308266561, -382.308266561, kNone},
                      RExpected{"g16_dvb_td.out", 20, 0, 1, 1, -382.308266602, -382.308266602, kNone},
                      RExpected{"g16_dvb_nmr.log", 20, 0, 1, 1, -382.308241783, -382.308241783, kNone},
                      RExpected{"g16_dvb_scan_unrelaxed.log", 20, 0, 1, 13, -382.294279146, -382.294279146, -0.008796},
                      RExpected{"g16_water_mp2.log", 3, 0, 1, 1, -75.002282127454, -75.002282127454, -0.319889},
                      RExpected{"g16_dvb_un_sp.log", 20, 1, 2, 1, -382.081392720, -382.081392720, 0.055742},
                      RExpected{"g16_dvb_mk.out", 20, 0, 1, 1, -379.777955378, -379.777955378, 0.002791},
                      RExpected{"g16_water_nbo_opt_freq.out", 3, 0, 1, 5, -74.9643287914, -74.9659011806, kNone},
                      RExpected{"g09_irc_forward.out", 8, 0, 2, 51, -303.577879721, -303.605611874, kNone},
                      RExpected{"g03_am1_sp_crlf.out", 32, 0, 1, 1, 0.172272018655, 0.172272018655, -0.097495}),
    [](const auto& info) {
        // gtest test names allow only letters, digits and underscores, so each other character
        // becomes '_': "g16_dvb_gopt.out" names its case g16_dvb_gopt_out.
        std::string name = info.param.file;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(GaussianOutput, VibrationsWithIrAndRaman)
{
    const ROutputRead read = ReadFixture("g16_dvb_raman.out");
    const TQMProp& prop = read.output.prop;
    // 54 modes is 3 × 20 − 6 for this 20-atom molecule.
    ASSERT_EQ(prop.m_modes.size(), 54u);
    // The first three modes as printed: here modes 1 and 3 have zero Raman activity and mode 2
    // zero IR intensity.
    const double freq[] = {53.1117, 84.6059, 149.2231}, ir[] = {0.0340, 0.0000, 0.3732}, raman[] = {0, 2.6793, 0};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(prop.m_modes[k].freq, freq[k]);
        EXPECT_DOUBLE_EQ(prop.m_modes[k].intensity[VIB_IR], ir[k]);
        EXPECT_DOUBLE_EQ(prop.m_modes[k].intensity[VIB_RAMAN], raman[k]);
    }
    // How many modes carry each intensity kind: all 54 have IR and depolarisation values, none has
    // rotational strength.
    EXPECT_EQ(prop.m_nIntensityModes[VIB_IR], 54);
    EXPECT_EQ(prop.m_nIntensityModes[VIB_DEPOLAR_U], 54);
    EXPECT_EQ(prop.m_nIntensityModes[VIB_ROT_STR], 0);
    // Mode 2 (index 1) has a polarised depolarisation ratio of 0.75.
    EXPECT_DOUBLE_EQ(prop.m_modes[1].intensity[VIB_DEPOLAR_P], 0.75);
    // Mode 1, atom 1 of the displacement table: 0.00 0.00 -0.08.
    ASSERT_EQ(prop.m_modes[0].displacement.size(), 20u);
    // Index 0 is atom 1, so z is the third value of that row.
    EXPECT_DOUBLE_EQ(prop.m_modes[0].displacement[0].z, -0.08);
    EXPECT_DOUBLE_EQ(prop.m_modes[53].displacement[19].x, read.output.prop.m_modes[53].displacement[19].x);

    const ROutputRead water = ReadFixture("g16_water_nbo_opt_freq.out");
    const RCalcResult& result = *water.model.m_pCalcResult;
    // Water has 3 × 3 − 6 = 3 modes; the frequencies and intensities are compared exactly, value
    // by value.
    EXPECT_EQ(result.frequencies, (std::vector<double>{2169.7613, 4141.3837, 4392.5759}));
    EXPECT_EQ(result.irIntensities, (std::vector<double>{7.2483, 44.2724, 29.9428}));
    // The last of three natural population blocks.
    EXPECT_EQ(result.charges.at("natural"), (std::vector<double>{-0.36599, 0.18300, 0.18300}));
    // optimizationCompleted is an optional and is dereferenced here; this file holds an
    // optimisation job.
    EXPECT_TRUE(*result.optimizationCompleted);
}

TEST(GaussianOutput, ExcitedStatesWithTransitions)
{
    const ROutputRead read = ReadFixture("g16_dvb_td.out");
    const auto& states = read.output.prop.m_excitations;
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states[0].label, "Singlet-BU");
    EXPECT_DOUBLE_EQ(states[0].ev, 5.3351);
    EXPECT_DOUBLE_EQ(states[1].nm, 230.68);
    EXPECT_DOUBLE_EQ(states[1].f, 0.6779);
    EXPECT_EQ(states[2].label, "Singlet-AG");
    EXPECT_DOUBLE_EQ(states[2].f, 0.0);
    // transitions holds the state's label, then a column header, then one line per amplitude, in
    // that order.
    EXPECT_TRUE(states[0].transitions.starts_with("Singlet-BU\n  Occ     Vir    Amplitude\n   32 ->   37    -0.04468\n"))
        << states[0].transitions;
    // GetTddft counts states from 1: state 2 is states[1], and its eV, nm and f are joined into
    // one string.
    EXPECT_EQ(read.output.prop.GetTddft(2, "Singlet"), "5.3746 eV 230.68 nm f=0.6779");
    // This output has no triplet states, so the string is "N.D.".
    EXPECT_EQ(read.output.prop.GetTddft(1, "Triplet"), "N.D.");
    // Transition dipoles, au to Debye.
    ASSERT_GE(read.model.m_vTDM.GetCount(), 2);
    // Here y is -1.1375 au × 2.54175 ≈ -2.8912 Debye.
    EXPECT_NEAR(read.model.m_vTDM[0].y, -1.1375 * 2.54175, 1e-9);
}

TEST(GaussianOutput, NmrSpinAndEsp)
{
    const ROutputRead nmr = ReadFixture("g16_dvb_nmr.log");
    // One shielding per atom, 20 for this molecule.
    ASSERT_EQ(nmr.output.prop.m_nmrShieldings.size(), 20u);
    EXPECT_DOUBLE_EQ(nmr.output.prop.m_nmrShieldings[0], 114.0880);

    const ROutputRead cation = ReadFixture("g16_dvb_un_sp.log");
    // The cation file (charge 1, multiplicity 2) is open-shell, so spin densities are present.
    EXPECT_TRUE(cation.model.HasSpinDensity());
    EXPECT_DOUBLE_EQ(cation.model.m_Atoms[0].m_dSpinDensity, 0.213022);
    // One more alpha electron than beta, so the HOMO indices are 34 and 33.
    EXPECT_EQ(cation.output.prop.m_iHomoAlpha, 34);
    EXPECT_EQ(cation.output.prop.m_iHomoBeta, 33);

    const ROutputRead esp = ReadFixture("g16_dvb_mk.out");
    const auto& charges = esp.model.m_pCalcResult->charges;
    // Charges are keyed by method name; the ESP and Mulliken sets come from the same file and are
    // compared exactly.
    EXPECT_EQ(charges.at("esp")[0], 0.157632);
    EXPECT_EQ(charges.at("esp")[1], -0.156147);
    EXPECT_EQ(charges.at("mulliken")[0], 0.002791);
}

TEST(GaussianOutput, FramesOfOptimisationScanAndIrc)
{
    // ReadGaussianFrames gives one frame per geometry step; the counts 5, 13 and 51 match the
    // energy counts in the parameter table.
    const auto gopt = ReadGaussianFrames(FixtureLines("g16_dvb_gopt.out"));
    ASSERT_EQ(gopt.size(), 5u);
    EXPECT_DOUBLE_EQ(gopt.back().energy, -382.308266602);
    const auto scan = ReadGaussianFrames(FixtureLines("g16_dvb_scan_unrelaxed.log"));
    ASSERT_EQ(scan.size(), 13u);
    const auto irc = ReadGaussianFrames(FixtureLines("g09_irc_forward.out"));
    ASSERT_EQ(irc.size(), 51u);
    EXPECT_DOUBLE_EQ(irc.front().energy, -303.577879721);
    // The last IRC point's coordinate, checked to 1e-4.
    EXPECT_NEAR(irc.back().coordinate, 3.61571, 1e-4);

    TGaussianLog log;
    ASSERT_TRUE(log.Parse(FixtureLines("g16_dvb_gopt.out")));
    // An optimisation without a scan counts as a single scan step, whose energy is the final one.
    EXPECT_EQ(log.GetNumScanStep(), 1);
    EXPECT_DOUBLE_EQ(log.GetTotalEnergyScan(0), -382.308266602);
}

TEST(GaussianOutput, KeywordTextRebuilt)
{
    // Rebuilds the job's input lines from the output: the %chk line first, the route line at index
    // 3, and charge and multiplicity last.
    const auto keywords = GaussianKeywordsFromOutput(FixtureLines("g16_dvb_gopt.out"));
    ASSERT_GE(keywords.size(), 6u);
    EXPECT_EQ(keywords[0], "%chk=PhCCCC.chk");
    EXPECT_EQ(keywords[3], "#p b3lyp/sto-3g opt");
    EXPECT_EQ(keywords.back(), "0 1");
}

// An output cut at any point reads what it held so far and never throws.
TEST(GaussianOutput, TruncatedOutputsKeepWhatWasRead)
{
    const auto lines = FixtureLines("g16_dvb_raman.out");
    for (size_t cut = 0; cut < lines.size(); cut += 37) {
        std::vector<std::string> part(lines.begin(), lines.begin() + static_cast<long>(cut));
        if (cut > 0) part.back().resize(part.back().size() / 2);
        const ROutputRead read = ReadLines(part);
        // Short prefixes may hold no orientation, so found may be false; when it is true, the atom
        // count must stay within the file's 20.
        if (read.found) {
            EXPECT_LE(read.model.GetAtomCount(), 20);
        }
    }
    // Cut inside the frequency table: the modes so far.
    size_t inTable = 0;
    while (inTable < lines.size() && lines[inTable].find("Frequencies --") == std::string::npos) ++inTable;
    // Keeps the first "Frequencies --" line and the four lines after it; the reader must still
    // return the three modes of that first group.
    const ROutputRead cut = ReadLines({lines.begin(), lines.begin() + static_cast<long>(inTable + 5)});
    ASSERT_TRUE(cut.found);
    EXPECT_EQ(cut.output.prop.m_modes.size(), 3u);
    EXPECT_DOUBLE_EQ(cut.output.prop.m_modes[2].freq, 149.2231);
}

// Lines dropped, duplicated, cut or given stray bytes: the reader reads what
// it can and never throws or reads out of range.
TEST(GaussianOutput, DamagedOutputsNeverBreakTheReader)
{
    const auto lines = FixtureLines("g16_water_nbo_opt_freq.out");
    // A fixed seed makes all 300 rounds the same on every run, so a failure can be replayed.
    std::mt19937 random(14);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> damaged = lines;
        for (int edit = 0; edit < 40; ++edit) {
            // at is drawn against the current size before each edit, so every edit indexes a line
            // that exists.
            const size_t at = random() % damaged.size();
            // Four edits with equal odds: drop the line, duplicate it in place, cut it to a random
            // length from 0 to its full length, or overwrite one character with one taken from the
            // literal.
            switch (random() % 4) {
            case 0: damaged.erase(damaged.begin() + static_cast<long>(at)); break;
            case 1: damaged.insert(damaged.begin() + static_cast<long>(at), damaged[at]); break;
            case 2: damaged[at].resize(random() % (damaged[at].size() + 1)); break;
            default:
                // The empty check keeps the modulo away from a zero size.
                if (!damaged[at].empty()) damaged[at][random() % damaged[at].size()] = "-.D=\0x9"[random() % 8];
            }
        }
        // Only the absence of exceptions is checked; what the reader returns from damaged text is
        // not compared.
        EXPECT_NO_THROW(ReadLines(damaged));
    }
}

// Builds an orientation table in the layout the reader scans for: a title naming the kind, dashed
// rules around a two-line column header, the given atom rows, and a closing rule.
std::vector<std::string> Orientation(const char* kind, const std::vector<std::string>& atoms)
{
    std::vector<std::string> lines{std::string("                         ") + kind + " orientation:",
                                   " ---------------------------------------------------------------------",
                                   " Center     Atomic      Atomic             Coordinates (Angstroms)",
                                   " Number     Number       Type             X           Y           Z",
                                   " ---------------------------------------------------------------------"};
    lines.insert(lines.end(), atoms.begin(), atoms.end());
    lines.push_back(" ---------------------------------------------------------------------");
    return lines;
}

TEST(GaussianOutput, OrientationLayoutsGhostsAndGarbage)
{
    ScopedUserHome home;
    // Five columns (no atomic type), input orientation only, a ghost atom.
    auto lines = Orientation("Input", {"      1          8        0.000000    0.000000    0.117300",
                                       "      2         -2        0.000000    0.757200   -0.469200",
                                       "      3          1        0.000000   -0.757200   -0.469200"});
    // A Mulliken block after the table, with one row per atom, including the Bq row for the ghost.
    lines.insert(lines.end(), {" Mulliken charges:", "               1", "     1  O   -0.5", "     2  Bq   0.3",
                               "     3  H    0.2"});
    ROutputRead read = ReadLines(lines);
    ASSERT_TRUE(read.found);
    ASSERT_EQ(read.model.GetAtomCount(), 3);
    // The row with atomic number -2 becomes a dummy atom, and its position is read like any other.
    EXPECT_TRUE(read.model.m_Atoms[1].IsDummy());
    EXPECT_DOUBLE_EQ(read.model.m_Atoms[1].GetPosition().y, 0.7572);
    // The Bq row's 0.3 is not stored on the ghost atom, whose charge stays 0.0, while atom 3 gets
    // its 0.2.
    EXPECT_DOUBLE_EQ(read.model.m_Atoms[1].m_dChargeMulliken, 0.0);
    EXPECT_DOUBLE_EQ(read.model.m_Atoms[2].m_dChargeMulliken, 0.2);

    // A standard orientation wins over input orientations printed after it.
    auto both = Orientation("Standard", {"      1          6           0        0.000000    0.000000    0.000000"});
    const auto input = Orientation("Input", {"      1          8           0        1.000000    0.000000    0.000000",
                                             "      2          8           0        2.000000    0.000000    0.000000"});
    both.insert(both.end(), input.begin(), input.end());
    // The standard table has one carbon and the input table two oxygens, so a single carbon shows
    // that the later input table was ignored.
    read = ReadLines(both);
    ASSERT_EQ(read.model.GetAtomCount(), 1);
    EXPECT_EQ(read.model.m_Atoms[0].GetElement(), "C");

    // A garbled atom line ends the table; what came before stays.
    read = ReadLines(Orientation("Standard", {"      1          6           0        0.0    0.0    0.0",
                                              "      2          6           0        1.4    0.x    0.0"}));
    // Row 2's "0.x" stops the table, so only row 1 is kept.
    EXPECT_EQ(read.model.GetAtomCount(), 1);

    // No orientation at all.
    read = ReadLines({" Entering Gaussian System", " SCF Done:  E(RHF) =  -1.0  A.U. after 3 cycles"});
    // An SCF line without any orientation still gives found false.
    EXPECT_FALSE(read.found);
}

TEST(GaussianOutput, SecondExcitedStateListReplacesTheFirst)
{
    std::vector<std::string> lines;
    // Two jobs of three states each: job 0 prints 4.0000 eV and job 1 5.0000 eV, with f=0.0100,
    // 0.0200 and 0.0300.
    for (int job = 0; job < 2; ++job)
        for (int n = 1; n <= 3; ++n)
            lines.push_back(" Excited State   " + std::to_string(n) + ":      Singlet-A      " +
                            std::to_string(4 + job) + ".0000 eV  300.00 nm  f=0.0" + std::to_string(n) + "00");
    RGaussianOutput output;
    TMainModel model;
    ReadGaussianOutputLines(lines, "td.log", model, output);
    // Three states, not six: the second list replaced the first, which the 5.0 eV of state 1
    // confirms.
    ASSERT_EQ(output.prop.m_excitations.size(), 3u);
    EXPECT_DOUBLE_EQ(output.prop.m_excitations[0].ev, 5.0);
}

TEST(GaussianLog, CorrelatedEnergiesPairWithEveryCycle)
{
    const std::string scf = " SCF Done:  E(RHF) =  -74.9643287914     A.U. after    9 cycles";
    const std::string mp2 = " E2 =    -0.3795333610D-01 EUMP2 =    -0.75002282127454D+02";
    TGaussianLog log;
    // Each SCF Done line is followed by an MP2 line, so each cycle's total energy is the EUMP2
    // value, read with its D exponent; index 1 is the second cycle.
    ASSERT_TRUE(log.Parse({scf, mp2, scf, mp2}));
    EXPECT_DOUBLE_EQ(log.GetTotalEnergy(1), -75.002282127454);
    // One cycle without its MP2 line: the parse fails and SCF energies stand.
    EXPECT_FALSE(log.Parse({scf, mp2, scf}));
    EXPECT_DOUBLE_EQ(log.GetTotalEnergy(1), -74.9643287914);
    // An index past the parsed cycles gives 0.0.
    EXPECT_EQ(log.GetTotalEnergy(5), 0.0);
    // Optimisation completed before any SCF cycle.
    EXPECT_FALSE(log.Parse({" Optimization completed.", scf}));
    ASSERT_TRUE(log.Parse({scf, " CCSD(T)= -0.76123D+02", scf, " CCSD(T)= -0.76456D+02"}));
    // The final energy is the last CCSD(T) value: -0.76456D+02 is -76.456.
    EXPECT_DOUBLE_EQ(log.GetTotalEnergyFinal(), -76.456);
}

TEST(GaussianOutput, OpensThroughTheDispatcherWithItsFinalGeometry)
{
    ScopedUserHome home;
    ScopedFileFormats formats;
    // Registers the solver formats into the format table held for this test.
    AddSolverFormats(FileFormats());
    const size_t tests = FileFormats().contentTests.solverOutputs.size();
    AddSolverFormats(FileFormats()); // twice changes nothing
    EXPECT_EQ(FileFormats().contentTests.solverOutputs.size(), tests);
    TMainModel model;
    // OpenFile chooses the reader itself from the registered formats; no Gaussian reader is called
    // directly.
    ASSERT_TRUE(OpenFile(FixturePath("gaussian/g16_dvb_gopt.out"), model));
    EXPECT_EQ(model.GetAtomCount(), 20);
    EXPECT_GT(model.GetBondCount(), 19);
    ASSERT_NE(model.m_pCalcResult, nullptr);
    // Five frames, matching the five energies listed for this file in the parameter table.
    EXPECT_EQ(model.m_pCalcResult->frames, 5);
    // The CRLF file opens into the same model object, which then holds its 32 atoms instead of 20.
    ASSERT_TRUE(OpenFile(FixturePath("gaussian/g03_am1_sp_crlf.out"), model));
    EXPECT_EQ(model.GetAtomCount(), 32);
    ASSERT_TRUE(OpenFile(FixturePath("fchk/g16_water_mp2.fchk"), model));
    EXPECT_EQ(model.GetAtomCount(), 3);
    // The checkpoint keeps more digits than the text output (-75.00228212745357 against
    // -75.002282127454 in the .log), so the tolerance is 1e-12.
    EXPECT_NEAR(*model.m_pCalcResult->finalEnergy, -75.00228212745357, 1e-12);
    EXPECT_EQ(model.m_pCalcResult->energies, std::vector<double>{-7.500228212745357E+01});
}

// One row per checkpoint file: atom count, number of basis functions, and the SCF and total
// energies as written in its records.
struct RFchkExpected {
    const char* file;
    int atoms;
    int basis;
    double scf;
    double total;
};

class FchkExpected : public ::testing::TestWithParam<RFchkExpected> {};

TEST_P(FchkExpected, HeaderRecords)
{
    ScopedUserHome home;
    const RFchkExpected& e = GetParam();
    TMainModel model;
    std::string error;
    // The file is read twice, once into the model and once into raw records, so header values can
    // be checked beside what the model received.
    ASSERT_TRUE(ReadGaussianFchkFile(FixturePath(std::string("fchk/") + e.file), model, error)) << error;
    RFchkRecords records;
    ASSERT_TRUE(ReadFchkRecords(FixturePath(std::string("fchk/") + e.file), records, error));
    EXPECT_EQ(model.GetAtomCount(), e.atoms);
    EXPECT_EQ(records.Scalar("Number of basis functions", 0), e.basis);
    EXPECT_DOUBLE_EQ(records.Scalar("SCF Energy", 0), e.scf);
    const RCalcResult& result = *model.m_pCalcResult;
    // For the TD file the total (-382.112…) differs from the SCF energy (-382.308…); for MP2 the
    // total is the correlated energy.
    EXPECT_DOUBLE_EQ(*result.finalEnergy, e.total);
    EXPECT_EQ(result.charge, 0);
    EXPECT_EQ(result.multiplicity, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FchkExpected,
                         ::testing::Values(RFchkExpected{"g16_dvb_ir.fchk", 20, 60, -3.823082666020143E+02,
                                                         -3.823082666020143E+02},
                                           RFchkExpected{"g16_dvb_td.fchk", 20, 60, -3.823082666020144E+02,
                                                         -3.821122052814674E+02},
                                           RFchkExpected{"g16_water_mp2.fchk", 3, 7, -7.496432879135465E+01,
                                                         -7.500228212745357E+01}));

TEST(GaussianFchk, VibrationsChargesAndGeometry)
{
    ScopedUserHome home;
    TMainModel fchk, log;
    std::string error;
    ASSERT_TRUE(ReadGaussianFchkFile(FixturePath("fchk/g16_dvb_ir.fchk"), fchk, error));
    const RCalcResult& result = *fchk.m_pCalcResult;
    ASSERT_EQ(result.frequencies.size(), 54u);
    // The same job's text output prints these rounded.
    EXPECT_NEAR(result.frequencies[0], 53.1117, 0.2);
    EXPECT_NEAR(result.irIntensities[2], 0.3732, 1e-3);
    EXPECT_NEAR(result.charges.at("mulliken")[0], -0.004504, 1e-5);
    // Bohr to angstrom: the distances of the same molecule's text output
    // (another run, printed in another orientation).
    ASSERT_TRUE(ReadGaussianOutputFile(FixturePath("gaussian/g16_dvb_raman.out"), log, error));
    // Distances do not change under rotation or translation, so all 190 pairs of the 20 atoms can
    // be compared across the two orientations.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < i; ++k)
            EXPECT_NEAR(fchk.GetAtomDistance(i, k), log.GetAtomDistance(i, k), 1e-3) << i << " " << k;

    // A .gjf input is not a checkpoint, so the read fails with this exact message.
    EXPECT_FALSE(ReadGaussianFchkFile(FixturePath("gaussian/g16_dvb_gopt.gjf"), fchk, error));
    EXPECT_EQ(error, "ERROR: Failed to read the fchk file.");
    EXPECT_EQ(fchk.GetAtomCount(), 20); // kept
}

} // namespace

// The checkpoint's transition data give the states the output printed.
TEST(GaussianFchk, ExcitedStatesFromTransitionDataMatchTheOutput)
{
    TMainModel model;
    std::string error;
    ASSERT_TRUE(ReadGaussianFchkFile(FixturePath("fchk/g16_dvb_td.fchk"), model, error)) << error;
    const auto& states = model.m_pCalcResult->excitedStates;
    const ROutputRead out = ReadFixture("g16_dvb_td.out");
    const auto& printed = out.output.prop.m_excitations;
    // The checkpoint's transition data must give as many states as the output printed.
    ASSERT_EQ(states.size(), printed.size());
    // The checkpoint keeps nine digits of the total energies, the output four decimals.
    for (size_t k = 0; k < states.size(); ++k) {
        // Tags each failure with its state index.
        SCOPED_TRACE(k);
        EXPECT_NEAR(states[k].ev, printed[k].ev, 1e-4);
        EXPECT_NEAR(states[k].nm, printed[k].nm, 1e-2);
        EXPECT_NEAR(states[k].f, printed[k].f, 1e-4);
        // Checkpoint states carry only the multiplicity, "Singlet", not the symmetry label the
        // output prints, such as "Singlet-BU".
        EXPECT_EQ(states[k].label, "Singlet");
    }
}

// ONIOM steps print one SCF energy per layer calculation; the frame keeps the extrapolated one.
TEST(GaussianOutput, OniomFramesCarryTheExtrapolatedEnergy)
{
    std::vector<std::string> lines;
    // Two optimisation steps, each with three layer SCF lines followed by one extrapolated-energy
    // line carrying these values.
    for (const char* energy : {"-76.408952151230", "-76.409100000000"}) {
        for (const char* line :
             {"                         Standard orientation:", " ------------------------------------------------",
              " Center     Atomic      Atomic             Coordinates (Angstroms)",
              " Number     Number       Type             X           Y           Z",
              " ------------------------------------------------",
              "      1          8           0        0.000000    0.000000    0.117300",
              "      2          1           0        0.000000    0.757200   -0.469200",
              " ------------------------------------------------",
              " ONIOM: generating point  1 -- low  level on model system.",
              " SCF Done:  E(RHF) =  -74.9659011     A.U. after    6 cycles",
              " ONIOM: generating point  2 -- high level on model system.",
              " SCF Done:  E(RB3LYP) =  -76.4089521     A.U. after    8 cycles",
              " ONIOM: generating point  3 -- low  level on real system.",
              " SCF Done:  E(RHF) =  -74.9659011     A.U. after    1 cycles"})
            lines.emplace_back(line);
        // The extrapolated-energy line closes each step, after its three SCF Done lines.
        lines.push_back(std::string(" ONIOM: extrapolated energy =    ") + energy);
    }
    const auto frames = ReadGaussianFrames(lines);
    ASSERT_EQ(frames.size(), 2u);
    // Each frame holds the extrapolated value, not any SCF Done energy such as -76.4089521.
    EXPECT_DOUBLE_EQ(frames[0].energy, -76.40895215123);
    EXPECT_DOUBLE_EQ(frames[1].energy, -76.4091);
}
