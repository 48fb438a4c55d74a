/*
 * Tests TQEPwout's reading of pw.x and cp.x output. It covers program name, atom count, energies
 * and status for each fixture; Fermi energy, stress, MD and cell values; where the status line is
 * searched and what counts as converged; damaged and cut outputs; species labels; opening through
 * the format dispatcher as animation frames; per-iteration spin values; cell and position units;
 * and a cp.x run checked against its input. The helpers load fixture lines and parse them from
 * memory through CreateFromLines, so tests can edit, cut or invent lines before parsing.
 */
#include "animation/AnimationOpen.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "solvers/QEInput.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEPwout.h"
#include "solvers/SolverFormats.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> FixtureLines(const std::string& name)
{
    // A missing fixture gives an empty vector, since the first getline fails.
    std::ifstream in(FixturePath("qe/" + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TQEPwout Read(std::vector<std::string> lines)
{
    TQEPwout out;
    out.CreateFromLines(std::move(lines));
    return out;
}

// The product of two vectors is used as a dot product, so this is the Euclidean distance.
double Distance(const RVector3& a, const RVector3& b) { return std::sqrt((a - b) * (a - b)); }

} // namespace

// Values as the fixtures' expected.md lists them.
TEST(QEPwout, ProgramAtomsEnergiesAndStatusOfEachFixture)
{
    struct Case {
        const char* file;
        int atoms, energies;
        double first, last; // Ry
        const char* status; // the start of the status line
        bool converged;
    };
    // For each fixture, the number of recorded energies is also the expected frame count.
    const Case cases[] = {
        {"pw_scf.out", 2, 1, -15.79449593, -15.79449593, "convergence has been achieved in   5 iterations", true},
        {"pw_relax.out", 2, 5, -43.09625738, -43.10976799, "bfgs converged in   5 scf cycles and   3 bfgs steps",
         true},
        {"pw_vc-relax1.out", 2, 19, -25.44016736, -25.49953628, "convergence has been achieved in", true},
        {"pw_md.out", 2, 50, -14.44793733, -14.44798889, "convergence has been achieved in", true},
        {"pw_lattice-wyckoff-sio2.out", 9, 1, -215.84519865, -215.84519865,
         "convergence has been achieved in   9 iterations", true},
        {"aiida_vcrelax.out", 2, 3, -22.66052781, -22.66052957, "convergence has been achieved in", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TQEPwout out;
        ASSERT_TRUE(out.Create(FixturePath(std::string("qe/") + c.file)));
        EXPECT_EQ(out.sProgName, "PWSCF");
        EXPECT_EQ(out.nAtom, c.atoms);
        ASSERT_EQ(static_cast<int>(out.slEnergy.size()), c.energies);
        // EnergyOf turns a stored energy entry into its value in Ry.
        EXPECT_DOUBLE_EQ(TQEPwout::EnergyOf(out.slEnergy.front()), c.first);
        EXPECT_DOUBLE_EQ(out.GetEnergyFinal(), c.last);
        // rfind with position 0 is a prefix test on the status line.
        EXPECT_EQ(out.sStatusAnim.rfind(c.status, 0), 0u) << out.sStatusAnim;
        EXPECT_EQ(out.IsConverged(), c.converged);
        EXPECT_EQ(out.GetNumFrame(), c.energies);
        EXPECT_EQ(static_cast<int>(out.GetPosLast().size()), c.atoms);
        EXPECT_TRUE(out.m_errors.empty()) << out.m_errors.front();
    }
}

TEST(QEPwout, FermiEnergyStressMdAndCellsOfTheFixtures)
{
    TQEPwout vc;
    ASSERT_TRUE(vc.Create(FixturePath("qe/pw_vc-relax1.out")));
    EXPECT_DOUBLE_EQ(vc.m_fermiEnergy.back(), 8.1774); // the last one printed
    EXPECT_TRUE(vc.bVariableCell);
    // Final volume 40.70965 A^3 as pw.x printed it.
    const auto cell = vc.GetCellLast();
    // b x c written out; its dot product with a is the cell volume, which must match the printed
    // 40.70965.
    const RVector3 cross{cell[1].y * cell[2].z - cell[1].z * cell[2].y, cell[1].z * cell[2].x - cell[1].x * cell[2].z,
                         cell[1].x * cell[2].y - cell[1].y * cell[2].x};
    EXPECT_NEAR(cell[0] * cross, 40.70965, 1e-3);
    // One pressure per step, as the "P=" of each stress block.
    ASSERT_EQ(vc.m_pressureKbar.size(), 19u);
    EXPECT_NEAR(vc.m_pressureKbar.front(), 217.54, 0.01);
    EXPECT_NEAR(vc.m_pressureKbar.back(), -0.15, 0.01);

    TQEPwout scf;
    ASSERT_TRUE(scf.Create(FixturePath("qe/pw_scf.out")));
    EXPECT_DOUBLE_EQ(scf.m_highestOccupied.back(), 5.5371);
    EXPECT_DOUBLE_EQ(scf.GetStress(0), -0.00020597);
    EXPECT_NEAR(scf.GetPressKbar(), -30.30, 0.01); // the "P=" pw.x printed
    EXPECT_EQ(scf.ibrav, 2);
    EXPECT_DOUBLE_EQ(scf.celldm1, 10.2);
    // fcc with a = 10.2 bohr: the second atom at a/4 (1,1,1).
    EXPECT_NEAR(scf.GetPosLast()[1].x, 10.2 * TQEPwout::GetCellCoef() / 4, 1e-6);

    TQEPwout md;
    ASSERT_TRUE(md.Create(FixturePath("qe/pw_md.out")));
    EXPECT_TRUE(md.m_bMD);
    EXPECT_DOUBLE_EQ(md.m_timeStep, 20.0);
    EXPECT_DOUBLE_EQ(md.m_kineticEnergy.back(), 0.00004784);
    EXPECT_DOUBLE_EQ(md.m_temperature.back(), 5.03566773);
    EXPECT_DOUBLE_EQ(md.m_constOfMotion.back(), -14.44794104);
    // With no stress block the pressure reads as 0 and no stress is stored.
    EXPECT_EQ(md.GetPress(), 0.0); // no stress block
    EXPECT_FALSE(md.m_stress.has_value());
    EXPECT_TRUE(md.m_pressureKbar.empty());

    TQEPwout relax;
    ASSERT_TRUE(relax.Create(FixturePath("qe/pw_relax.out")));
    EXPECT_TRUE(relax.bHasOptFlag);
    // The second atom's three flags are all "0".
    EXPECT_EQ(relax.GetLast()->optFlags[1], (std::array<std::string, 3>{"0", "0", "0"}));
    EXPECT_DOUBLE_EQ(relax.m_totalForce.back(), 0.000023);
    // GetStrPosLast renders the last positions as an angstrom card, the first atom being C.
    EXPECT_NE(relax.GetStrPosLast().find("ATOMIC_POSITIONS angstrom\nC "), std::string::npos);
}

TEST(QEPwout, EdgesOfStatusAndConvergence)
{
    // The three header lines are the minimum these synthetic outputs need.
    const std::vector<std::string> head{"     Program PWSCF v.7.2 starts on",
                                        "     This program is part of the open-source Quantum ESPRESSO suite",
                                        "     bravais-lattice index     =            1"};
    // A relaxation that ran out of steps is not converged but keeps its geometry.
    std::vector<std::string> relax = FixtureLines("pw_relax.out");
    // Replacing the BFGS success line and appending a stopping line makes the status "not
    // converged", while the last geometry of two atoms stays readable.
    for (std::string& line : relax)
        if (line.find("bfgs converged in") != std::string::npos)
            line = "     The maximum number of steps has been reached.";
    relax.push_back("     convergence NOT achieved after  50 iterations: stopping");
    const TQEPwout stopped = Read(relax);
    EXPECT_FALSE(stopped.IsConverged());
    EXPECT_EQ(stopped.GetPosLast().size(), 2u);

    std::vector<std::string> cp = head;
    cp[0] = "     Program CP v.7.2 starts on";
    cp.push_back("     convergence NOT achieved after  50 iterations: stopping");
    // For a CP program the same "NOT achieved" line does not make the run count as unconverged.
    EXPECT_TRUE(Read(cp).IsConverged());

    // A status line more than 10000 lines before the end is not looked for.
    std::vector<std::string> md = head;
    md.push_back("     convergence has been achieved in   2 iterations");
    // With 10000 lines after it, the status line is out of reach; after one pop only 9999 follow
    // and it is found.
    md.insert(md.end(), 10000, "     kinetic energy (Ekin) =           0.00000961 Ry");
    EXPECT_EQ(Read(md).sStatusAnim, "Unknown status");
    md.pop_back();
    EXPECT_EQ(Read(md).sStatusAnim, "convergence has been achieved in   2 iterations");

    // Lines without a program header give an invalid result; no lines at all give "Unknown
    // status".
    EXPECT_FALSE(Read({"hello", "world"}).bValid);
    EXPECT_EQ(Read({}).sStatusAnim, "Unknown status");
}

TEST(QEPwout, DamagedBlocksEndThereAndKeepWhatCameBefore)
{
    struct Case {
        const char* name;
        std::string marker;  // the line whose block is damaged
        int keep;            // lines of the block kept, the rest cut
        std::string message; // start of the first error
    };
    const Case cases[] = {
        {"positions", "ATOMIC_POSITIONS (bohr)", 1, "ERROR: invalid format for atomic positions."},
        {"cell", "crystal axes", 1, "ERROR: invalid format for crystal axes."},
        {"initial positions", "Cartesian axes", 3, "ERROR: invalid format for atomic positions."},
    };
    const std::vector<std::string> lines = FixtureLines("pw_relax.out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> damaged;
        for (size_t i = 0; i < lines.size(); ++i) {
            damaged.push_back(lines[i]);
            // At the first marker, the next keep lines are copied and the line after them is
            // replaced by "   garbage". The inner loop then copies the rest, which also ends the
            // outer loop.
            if (lines[i].find(c.marker) != std::string::npos && damaged.size() < lines.size()) {
                for (int k = 1; k <= c.keep; ++k) damaged.push_back(lines[i + static_cast<size_t>(k)]);
                damaged.push_back("   garbage");
                i += static_cast<size_t>(c.keep) + 1;
                // Only the first block of its kind is damaged.
                for (++i; i < lines.size(); ++i) damaged.push_back(lines[i]);
            }
        }
        const TQEPwout out = Read(damaged);
        ASSERT_FALSE(out.m_errors.empty());
        EXPECT_EQ(out.m_errors.front().rfind(c.message, 0), 0u) << out.m_errors.front();
        // All five energies are still read, so a bad block ends only that block.
        EXPECT_EQ(out.slEnergy.size(), 5u); // energies after the block still read
    }

    // An output cut in the middle: the steps up to there.
    std::vector<std::string> cut = FixtureLines("pw_relax.out");
    // Half the file keeps the steps up to the cut; the status then comes from an SCF finished
    // before it.
    cut.resize(cut.size() / 2);
    const TQEPwout half = Read(cut);
    EXPECT_TRUE(half.bValid);
    EXPECT_EQ(half.GetNumFrame(), static_cast<int>(half.slEnergy.size()));
    EXPECT_EQ(half.sStatusAnim.rfind("convergence has been achieved", 0), 0u);
    EXPECT_EQ(half.GetPosLast().size(), 2u);

    std::vector<std::string> unit = FixtureLines("pw_relax.out");
    for (std::string& line : unit)
        if (line == "ATOMIC_POSITIONS (bohr)") line = "ATOMIC_POSITIONS (parsec)";
    EXPECT_EQ(Read(unit).m_errors.front().rfind("ERROR: unsupported unit for ATOMIC_POSITIONS.", 0), 0u);
}

TEST(QEPwout, SpeciesLabelsToElements)
{
    ScopedUserHome home;
    TAtomParam::Initialize(home.ElementTableFile());
    // Trailing digits and suffixes are dropped and the case is normalised ("co" becomes Co); a
    // label starting with a digit, or an empty one, gives no element.
    for (const auto& [label, element] : std::vector<std::pair<std::string, std::string>>{
             {"Si", "Si"}, {"Fe1", "Fe"}, {"O_up", "O"}, {"C", "C"}, {"co", "Co"}, {"H2", "H"}, {"1X", ""}, {"", ""}})
        EXPECT_EQ(QEElementOfLabel(label), element) << label;
}

TEST(QEPwout, OpensThroughTheDispatcherWithStepsAsFrames)
{
    ScopedUserHome home;
    // The solver formats are registered into a scoped format table, so OpenWithFrames can dispatch
    // on the file.
    ScopedFileFormats formats;
    AddSolverFormats(FileFormats());
    TMainModel model;
    TAnimationModel anim;
    ASSERT_TRUE(OpenWithFrames(FixturePath("qe/pw_vc-relax1.out"), model, anim));
    EXPECT_EQ(model.GetAtomCount(), 2);
    EXPECT_TRUE(model.m_Cell.m_bExist);
    EXPECT_EQ(anim.GetNframe(), 19);
    // 19 steps become 19 frames, and the current frame is the last one, index 18.
    EXPECT_EQ(anim.m_iFrame, 18);
    ASSERT_NE(model.m_pCalcResult, nullptr);
    const RCalcResult& result = *model.m_pCalcResult;
    EXPECT_EQ(result.energies.size(), 19u);
    // The final energy is stored as the Ry value halved, in Hartree; the Fermi energy stays in eV.
    EXPECT_DOUBLE_EQ(*result.finalEnergy, -25.49953628 / 2);
    EXPECT_DOUBLE_EQ(*result.fermiEnergyEv, 8.1774);
    EXPECT_EQ(result.frames, 19);
    EXPECT_EQ(result.stepPressuresKbar.size(), 19u);
    EXPECT_EQ(result.stepTotalForces.size(), 19u);
    // The first frame is the input cell, the last the relaxed one.
    TMainModel first;
    ASSERT_TRUE(anim.LoadC(0, first));
    // The first frame's cell differs from the final one by more than 0.01 in its first vector.
    EXPECT_GT(Distance(first.m_Cell.m_vector[0], model.m_Cell.m_vector[0]), 0.01);

    // A ".pwout" of a single SCF opens without frames.
    const std::string copy = home.File("si.pwout");
    // The copy gets a .pwout name; a single SCF opens without frames.
    std::filesystem::copy_file(FixturePath("qe/pw_scf.out"), copy);
    ASSERT_TRUE(OpenWithFrames(copy, model, anim));
    EXPECT_EQ(anim.GetNframe(), 0);
    EXPECT_EQ(model.GetAtomCount(), 2);

    // Not an output at all: one message, the structure kept.
    const std::string junk = home.Write("junk.pwout", "nothing here\n");
    ScopedRecording recording;
    // The open fails, the model keeps its two atoms, and the one message names the file.
    EXPECT_FALSE(OpenFile(junk, model));
    EXPECT_EQ(model.GetAtomCount(), 2);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_NE(recording.messages[0].text.find("junk.pwout"), std::string::npos);
}

TEST(QEPwout, PerIterationValuesOfASpinPolarisedRun)
{
    // Both the running "total energy" and the final "!" line go into m_totalEnergies. The second
    // magnetic block's index "x" cannot be read and adds an error.
    const TQEPwout out = Read({
        "     Program PWSCF v.6.4 starts on",
        "     This program is part of the open-source Quantum ESPRESSO suite",
        "     bravais-lattice index     =            3",
        "     total energy              =     -55.10000000 Ry",
        "     estimated scf accuracy    <       0.00673031 Ry",
        "     total magnetization       =     2.15 Bohr mag/cell",
        "     absolute magnetization    =     2.30 Bohr mag/cell",
        "     est. exchange err (dexx)  =       0.00012000 Ry",
        "     atom:    1    charge:   7.0851    magn:    2.1954    constr:    0.0000",
        "     atom:    2    charge:   7.0851    magn:   -0.1954    constr:    0.0000",
        "!    total energy              =     -55.20000000 Ry",
        "     smearing contrib. (-TS)   =      -0.00012345 Ry",
        "     the Fermi energy is    17.5123 ev",
        "     atom:    1    charge:   7.0851    magn:    2.2000    constr:    0.0000",
        "     atom:    x    charge:   7.0851    magn:    2.2000    constr:    0.0000",
    });
    EXPECT_TRUE(out.bValid);
    EXPECT_EQ(out.ibrav, 3);
    EXPECT_EQ(out.m_totalEnergies, (std::vector<double>{-55.1, -55.2}));
    EXPECT_EQ(out.m_scfAccuracy, std::vector<double>{0.00673031});
    EXPECT_EQ(out.m_totalMag, std::vector<double>{2.15});
    EXPECT_EQ(out.m_absMag, std::vector<double>{2.30});
    EXPECT_EQ(out.m_dexx, std::vector<double>{0.00012});
    EXPECT_DOUBLE_EQ(out.GetSmearingContribRy(), -0.00012345);
    EXPECT_DOUBLE_EQ(out.m_fermiEnergy.back(), 17.5123);
    ASSERT_EQ(out.m_magnMoments.size(), 2u);
    EXPECT_EQ(out.m_magnMoments[0], (std::vector<double>{2.1954, -0.1954}));
    ASSERT_FALSE(out.m_errors.empty());
    EXPECT_EQ(out.m_errors.front().rfind("ERROR: Invalid format (magn index)", 0), 0u);
    // No cell or positions were printed, so there are no frames.
    EXPECT_EQ(out.GetNumFrame(), 0); // no structure was printed
}

// A cell or positions block without a unit: pw.x means alat; cp.x prints bohr,
// its cell matrix holding the vectors as columns.
TEST(QEPwout, CellAndPositionUnitsOfEachProgram)
{
    const double bohr = TQEPwout::GetCellCoef();
    struct Case {
        const char* program;
        const char* cellLine;
        const char* positionsLine;
        double cellScale, positionScale; // angstrom per printed number
        bool byColumns;
    };
    // pw.x reads a bare card as alat, taken here from the header's 2.0; cp.x reads it as bohr and
    // transposed.
    const Case cases[] = {
        {"PWSCF", "CELL_PARAMETERS (alat=  2.00000000)", "ATOMIC_POSITIONS (alat)", 2 * bohr, 2 * bohr, false},
        {"PWSCF", "CELL_PARAMETERS", "ATOMIC_POSITIONS", 2 * bohr, 2 * bohr, false},
        {"PWSCF", "CELL_PARAMETERS (bohr)", "ATOMIC_POSITIONS (bohr)", bohr, bohr, false},
        {"PWSCF", "CELL_PARAMETERS (angstrom)", "ATOMIC_POSITIONS (angstrom)", 1, 1, false},
        {"CP", "CELL_PARAMETERS", "ATOMIC_POSITIONS", bohr, bohr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.cellLine);
        std::vector<std::string> lines{"     Program " + std::string(c.program) + " v.7.2 starts on  1Jan2026",
                                       "     This program is part of the open-source Quantum ESPRESSO suite",
                                       "     bravais-lattice index     =            0",
                                       "     lattice parameter (alat)  =       2.0000  a.u."};
        // cp.x prints no atom count.
        if (std::string(c.program) == "PWSCF") lines.emplace_back("     number of atoms/cell      =            1");
        for (const char* line : {c.cellLine, "   3.0 0.0 0.0", "   0.0 4.0 0.0", "   1.0 0.0 5.0", "", c.positionsLine,
                                 "Si 1.0 2.0 3.0", ""})
            lines.emplace_back(line);
        const TQEPwout out = Read(lines);
        EXPECT_TRUE(out.m_errors.empty()) << out.m_errors.front();
        ASSERT_EQ(out.GetPosLast().size(), 1u);
        EXPECT_LT(Distance(out.GetPosLast()[0], RVector3{1, 2, 3} * c.positionScale), 1e-9);
        const std::array<RVector3, 3> rows{RVector3{3, 0, 0}, RVector3{0, 4, 0}, RVector3{1, 0, 5}};
        // The printed matrix read by columns: the first vector is (3, 0, 1), taken from the first
        // column.
        const std::array<RVector3, 3> columns{RVector3{3, 0, 1}, RVector3{0, 4, 0}, RVector3{0, 0, 5}};
        for (size_t k = 0; k < 3; ++k)
            EXPECT_LT(Distance(out.GetCellLast()[k], (c.byColumns ? columns : rows)[k] * c.cellScale), 1e-9) << k;
    }
}

// A real cp.x run: its final geometry is the structure of its input, whose
// cell card has no unit (units of celldm(1)).
TEST(QEPwout, CpOutputGivesTheStructureOfItsInput)
{
    ScopedUserHome home;
    TAtomParam::Initialize(home.ElementTableFile());
    TQEPwout out;
    ASSERT_TRUE(out.Create(FixturePath("qe/cp/si.out")));
    EXPECT_EQ(out.sProgName, "CP");
    EXPECT_TRUE(out.m_errors.empty()) << out.m_errors.front();
    EXPECT_EQ(out.nAtom, 2);
    EXPECT_EQ(out.GetNumFrame(), 1);
    TMainModel input;
    std::string error;
    ASSERT_TRUE(ReadQEInputFile(FixturePath("qe/cp/si.in"), input, error)) << error;
    const double bohr = TQEPwout::GetCellCoef();
    // The input cell card has no unit, so its numbers are in units of celldm(1): the first vector
    // is (-5.13, 0, 5.13) bohr.
    EXPECT_LT(Distance(input.m_Cell.m_vector[0], RVector3{-5.13, 0, 5.13} * bohr), 1e-9);
    // The single frame's cell and positions must match the input within 1e-6.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_LT(Distance(out.GetCellLast()[k], input.m_Cell.m_vector[k]), 1e-6) << k;
    ASSERT_EQ(out.GetPosLast().size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(Distance(out.GetPosLast()[static_cast<size_t>(i)], input.m_Atoms[i].GetPosition()), 1e-6) << i;

    TMainModel read;
    // Reading the same output into a model gives two atoms whose labels resolve to Si.
    ASSERT_TRUE(ReadQEOutputFile(FixturePath("qe/cp/si.out"), read, error)) << error;
    EXPECT_EQ(read.GetAtomCount(), 2);
    EXPECT_EQ(read.m_Atoms[1].GetElement(), "Si");
}
