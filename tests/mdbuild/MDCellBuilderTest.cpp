// The cell builder: box and density arithmetic, the Packmol input, the checks
// around a Packmol run (with a stand-in program), and real Packmol runs whose
// results grompp accepts.
#include "mdbuild/MDCellBuilder.h"
#include "mdbuild/MDSystemTop.h"
#include "mdbuild/GroTopPreprocess.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/Gro.h"
#include "jobs/Env.h"
#include "jobs/LinuxEnv.h"
#include "jobs/ProgramPath.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Packmol is the given program; defaults again afterwards.
class ScopedPackmol {
public:
    // Points the program paths at the given Packmol for the object's lifetime. The destructor
    // re-inits with default settings, so later tests find Packmol as usual.
    explicit ScopedPackmol(const std::string& packmol)
    {
        RProgramPathSettings settings;
        settings.m_packmol = packmol;
        TProgramPath::Init(settings, TEnv::GetBinPath());
    }
    ~ScopedPackmol() { TProgramPath::Init(RProgramPathSettings{}, TEnv::GetBinPath()); }
};

// The count is text because the builder parses it, which lets tests pass non-numbers. insert false
// marks a row the builder keeps fixed.
RMDMol Row(const std::string& name, const std::string& count, bool insert = true, const std::string& file = "")
{
    RMDMol row;
    row.Name = name;
    row.Nmol = count;
    row.Filename = file;
    row.bInsertRandom = insert;
    return row;
}

// A displayed model whose path puts the work folder inside dir.
TMainModel Displayed(const TempDir& dir)
{
    // The builder's temporary folder is named after this path, system.zvm_builder_tmp inside dir,
    // where tests look for packmol.log and packmol.inp.
    TMainModel model;
    model.Init();
    model.SetFilePath(dir.File("system.zvm"));
    return model;
}

// A cubic box with each edge edgeNm nanometres, holding count waters of the labelled model.
RMDCellBuilderConfig WaterBox(double edgeNm, int count, const std::string& label = "3-site (SPC/E)")
{
    RMDCellBuilderConfig config;
    config.strBoxA = config.strBoxB = config.strBoxC = std::to_string(edgeNm);
    config.strWaterModel = label;
    config.MDmol = {Row("WATER", std::to_string(count))};
    return config;
}

std::string LastMessage(const ScopedRecording& rec) { return rec.messages.empty() ? "" : rec.messages.back().text; }

TEST(MDCellBuilderTest, VolumeAndDensityBothWays)
{
    // 1000 waters (18.015 u) at 1 g/cm3, 1000 kg/m3, and 55.5 mol/L.
    const double mass = 1000 * 18.015;
    // 1 g/cm3 is 1/1.66054 u per cubic ångström, so volume ≈ mass × 1.66054: 18015 u gives about
    // 29915 Å³.
    const double v1 = *TMDCellBuilderCore::VolumeFromDensity(1.0, EDensityUnit::GramPerCm3, mass, 1000);
    EXPECT_NEAR(v1, mass * 1.66054, 0.01 * mass);
    EXPECT_NEAR(*TMDCellBuilderCore::VolumeFromDensity(1000.0, EDensityUnit::KgPerM3, mass, 1000), v1, 1e-9);
    // 1000 molecules at 55.5 mol/L take 1000 / (55.5 × 6.022e23) L ≈ 2.99e-23 L, which is about
    // 29920 Å³.
    EXPECT_NEAR(*TMDCellBuilderCore::VolumeFromDensity(55.5, EDensityUnit::MolPerL, mass, 1000), 29920.0, 5.0);
    for (EDensityUnit unit : {EDensityUnit::GramPerCm3, EDensityUnit::KgPerM3, EDensityUnit::MolPerL}) {
        const double v = *TMDCellBuilderCore::VolumeFromDensity(0.8, unit, mass, 1000);
        // Converting back recovers the density, and a zero or negative density gives no volume in
        // every unit.
        EXPECT_NEAR(TMDCellBuilderCore::DensityFromVolume(v, unit, mass, 1000), 0.8, 1e-12);
        EXPECT_FALSE(TMDCellBuilderCore::VolumeFromDensity(0.0, unit, mass, 1000));
        EXPECT_FALSE(TMDCellBuilderCore::VolumeFromDensity(-1.0, unit, mass, 1000));
    }
    // The density is written ten characters wide with six decimals.
    EXPECT_EQ(TMDCellBuilderCore::FormatDensity(0.99713, EDensityUnit::GramPerCm3), "  0.997130");
    EXPECT_EQ(TMDCellBuilderCore::FormatDensity(997.13, EDensityUnit::KgPerM3), "   997.130");
}

TEST(MDCellBuilderTest, EdgeFromDistanceAndItsRefusal)
{
    TMainModel solute;
    solute.Init();
    solute.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    solute.m_Atoms.Add(RAtom::Create("C", 12, 3, -2));
    // The widest extent is 12 Å in x, which is 1.2 nm; a 1 nm distance on each side adds 2 nm, for
    // an edge of 3.2 nm.
    EXPECT_NEAR(*TMDCellBuilderCore::EdgeFromDistance("cubic", solute, 1.0), 1.2 + 2.0, 1e-12);
    ScopedRecording rec;
    // Sizing from a distance is refused for a triclinic box, with a message.
    EXPECT_FALSE(TMDCellBuilderCore::EdgeFromDistance("triclinic", solute, 1.0));
    EXPECT_EQ(LastMessage(rec), "Triclinic box can not be used with distance option. Set lattice constants or density.");
}

TEST(MDCellBuilderTest, PackmolInputAsWritten)
{
    RMDCellBuilderConfig config;
    config.strSeed = "42";
    config.strPackmolTol = "2.0";
    config.strPackmolMargin = "1.0";
    config.strPackmolTolFix = "1.5";
    TCell box;
    box.SetLengthAngles(30, 31, 32, 90, 90, 90);
    box.m_origin = {-1, 0, 2};
    // The fixed solute comes first, with radius 1.5 and zero placement, because its flag is true.
    // A row with count 0 gets no structure. Files are named by row index. Each box is the cell
    // shifted by its origin and shrunk by the 1.0 margin: x from -1+1=0 to -1+30-1=28, y from 1 to
    // 30, z from 3 to 33.
    EXPECT_EQ(TMDCellBuilderCore::PackmolInput(config, true, {{2, 10}, {3, 0}, {4, 5}}, box),
              "seed 42\ntolerance 2.0\nfiletype pdb\noutput output.pdb\n"
              "structure fixed.pdb\n  radius 1.5\n  number 1\n  fixed 0. 0. 0. 0. 0. 0.\nend structure\n"
              "structure mol2.pdb\n  number 10\n  inside box    0.00000    1.00000    3.00000   28.00000   30.00000   33.00000\nend structure\n"
              "structure mol4.pdb\n  number 5\n  inside box    0.00000    1.00000    3.00000   28.00000   30.00000   33.00000\nend structure\n");
    config.bSeed = true;
    // With bSeed set the written seed is -1, even though strSeed still holds 42.
    EXPECT_TRUE(TMDCellBuilderCore::PackmolInput(config, false, {{1, 1}}, box).starts_with("seed -1\n"));
}

TEST(MDCellBuilderTest, RequestsRefusedBeforeAnyRun)
{
    TempDir dir;
    struct RCase {
        const char* what;
        RMDCellBuilderConfig config;
        const char* message;
    };
    RMDCellBuilderConfig empty = WaterBox(2.0, 10);
    empty.MDmol.clear();
    RMDCellBuilderConfig noBox = WaterBox(2.0, 10);
    noBox.strBoxB = "wide";
    RMDCellBuilderConfig badTol = WaterBox(2.0, 10);
    badTol.strPackmolTol = "-1";
    RMDCellBuilderConfig flatAngle = WaterBox(2.0, 10);
    flatAngle.strAnglesAB = "180";
    RMDCellBuilderConfig fixedOnly = WaterBox(2.0, 10);
    // One fixed row plus rows counting 0 or "none" leave nothing to insert.
    fixedOnly.MDmol = {Row("WATER", "1", false), Row("WATER", "0"), Row("WATER", "none")};
    RMDCellBuilderConfig noCell = WaterBox(2.0, 10);
    noCell.bInsertMol = true;
    const RCase cases[] = {
        {"no species", empty, "at least one molecule must be specified."},
        {"a box length that is not a number", noBox, "ERROR: Found invalid settings."},
        {"a negative tolerance", badTol, "ERROR: Found invalid settings."},
        {"a flat angle", flatAngle, "ERROR: Found invalid settings."},
        {"inserting into a structure without a cell", noCell, "ERROR: Found invalid settings."},
        {"only fixed rows and counts that are zero or not numbers", fixedOnly, "ERROR: No molecules to insert."},
    };
    // /bin/false is set as Packmol, so any run would fail; each case must stop at validation, and
    // no packmol.log may appear.
    ScopedPackmol packmol("/bin/false");
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecording rec;
        // A refused build returns a model with no atoms.
        const TMainModel built = TMDCellBuilderCore::GenerateSystem(c.config, Displayed(dir));
        EXPECT_EQ(built.GetAtomCount(), 0);
        EXPECT_EQ(LastMessage(rec), c.message);
        EXPECT_FALSE(fs::exists(dir.File("system.zvm_builder_tmp/packmol.log")));
    }
}

// A stand-in for Packmol that writes an output of count atoms.
std::string FakePackmol(const TempDir& dir, int count)
{
    // The script discards its input, writes count copies of one HETATM record to output.pdb in its
    // working folder, and prints one line.
    const std::string path = dir.File("fake_packmol.sh");
    WriteText(path, "#!/bin/sh\ncat > /dev/null\ni=0\nwhile [ $i -lt " + std::to_string(count) +
                        " ]; do echo 'HETATM    1  O   SOL     1       1.000   2.000   3.000  1.00  0.00'; i=$((i+1)); done "
                        "> output.pdb\necho fake\n");
    // Owner read, write and execute, so the builder can run the script.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(MDCellBuilderTest, ShortPackmolOutputAsksAndCountsAgain)
{
    TempDir dir;
    // Five SPC/E waters need 15 atoms, so 10 records fall short and the builder asks whether to
    // stop.
    const std::string expectedQuestion =
        "WARNING: The number of inserted molecules did not reach to the number specified. See " +
        dir.File("system.zvm_builder_tmp") + "/packmol.log for more detail. Are you sure you want to interrupt the process?";
    {
        // Yes ends the build.
        ScopedPackmol packmol(FakePackmol(dir, 10));
        ScopedRecording rec;
        rec.answers = {EMsgResult::Yes};
        EXPECT_EQ(TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 5), Displayed(dir)).GetAtomCount(), 0);
        EXPECT_EQ(LastMessage(rec), expectedQuestion);
    }
    {
        // No goes on, and the assembly of 15 atoms does not fit 10 positions.
        ScopedPackmol packmol(FakePackmol(dir, 10));
        ScopedRecording rec;
        rec.answers = {EMsgResult::No};
        EXPECT_EQ(TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 5), Displayed(dir)).GetAtomCount(), 0);
        EXPECT_EQ(LastMessage(rec), "ERROR: Numbers of atoms do not match (10,15)");
    }
    {
        // No output at all.
        ScopedPackmol packmol(FakePackmol(dir, 0));
        ScopedRecording rec;
        EXPECT_EQ(TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 5), Displayed(dir)).GetAtomCount(), 0);
        EXPECT_EQ(LastMessage(rec), "ERROR: Failed to construct the system. See " + dir.File("system.zvm_builder_tmp") +
                                        "/packmol.log for more detail.");
    }
    {
        // All atoms there: the positions are Packmol's, wrapped into the box.
        ScopedPackmol packmol(FakePackmol(dir, 15));
        ScopedRecording rec;
        // 15 records match 5 waters of 3 atoms. Each record sits at y 2.0, inside the 20 Å cube,
        // so wrapping leaves it there. Atom 14 belongs to residue 5, and each water contributes
        // two bonds, 10 in all.
        const TMainModel built = TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 5), Displayed(dir));
        ASSERT_EQ(built.GetAtomCount(), 15) << LastMessage(rec);
        EXPECT_EQ(built.m_Atoms[14].GetPosition().y, 2.0);
        EXPECT_EQ(built.m_Atoms[14].m_residueSeq, 5);
        EXPECT_TRUE(built.m_bHasChargeUser);
        EXPECT_EQ(built.GetBondCount(), 10);
    }
}

TEST(MDCellBuilderTest, ProgressSeesTheLogAndStopsPackmol)
{
    TempDir dir;
    const std::string slow = dir.File("slow_packmol.sh");
    // The script prints one progress line, then exec makes sleep take over the process for 60 s,
    // so stopping that process ends the wait.
    WriteText(slow, "#!/bin/sh\necho 'Packing molecules of type 1'\nexec sleep 60\n");
    fs::permissions(slow, fs::perms::owner_all);
    ScopedPackmol packmol(slow);
    ScopedRecording rec;
    std::vector<std::string> seen;
    const auto start = std::chrono::steady_clock::now();
    // The callback returns false on the first non-empty line once five lines have been seen, which
    // asks the builder to stop Packmol.
    const TMainModel built = TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 5), Displayed(dir), [&](const std::string& line) {
        seen.push_back(line);
        return line.empty() || seen.size() < 5;
    });
    EXPECT_EQ(built.GetAtomCount(), 0);
    // Finishing well within the 60 s sleep shows Packmol was stopped rather than waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(LastMessage(rec), "Packmol was stopped. The system has not been built.");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Packing molecules of type 1"), seen.end());
}

// ---- real Packmol runs ----

bool HavePackmol() { return !TLinuxEnv::Which("packmol").empty(); }

// The smallest distance over all pairs, measured through periodic images when a cell is given; the
// cost grows as n² for n points.
double MinDistance(const std::vector<RVector3>& points, const TCell* cell)
{
    double best = 1e9;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            best = std::min(best, cell ? cell->GetDistancePBC(points[i], points[j]) : (points[i] - points[j]).Norm());
    return best;
}

// Positions of the water oxygens, picked out by the atom name OW.
std::vector<RVector3> Oxygens(const TMainModel& model)
{
    std::vector<RVector3> o;
    for (const RAtom& atom : model.m_Atoms)
        if (atom.m_name == "OW") o.push_back(atom.GetPosition());
    return o;
}

const char* kMinimalMdp = "integrator = steep\nnsteps = 0\ncutoff-scheme = Verlet\nverlet-buffer-tolerance = -1\n"
                          "rlist = 0.7\nrcoulomb = 0.7\nrvdw = 0.7\ncoulombtype = PME\n";

// grompp takes the system written as GRO and TOP; its output when not.
std::string GromppRejects(const TempDir& dir, const TMainModel& system, EWaterModel water)
{
    std::string error;
    // Returns empty when grompp accepts the system; otherwise the save error, "no top", or
    // grompp's log, with grompp run inside dir.
    if (!TGro::SaveGro(dir.File("sys.gro"), system, error)) return error;
    if (!WriteSystemTop(dir.File("sys.top"), system, "oplsaa", water)) return "no top";
    WriteText(dir.File("min.mdp"), kMinimalMdp);
    int code = 0;
    TLinuxEnv::ExecBashDir("GMX_MAXBACKUP=-1 gmx grompp -f min.mdp -c sys.gro -p sys.top -o sys.tpr > grompp.log 2>&1",
                           dir.Path().string(), true, 300000, code);
    return code == 0 ? "" : ReadText(dir.File("grompp.log"));
}

TEST(MDCellBuilderTest, PacksSpceWaterIntoACube)
{
    if (!HavePackmol()) GTEST_SKIP() << "no packmol";
    TempDir dir;
    ScopedRecording rec;
    const TMainModel built = TMDCellBuilderCore::GenerateSystem(WaterBox(2.5, 500), Displayed(dir));
    ASSERT_EQ(built.GetAtomCount(), 1500) << LastMessage(rec);
    // Default tolerance 2.0 and a 1 Å margin turn the 25 Å box into 1 to 24 on each axis, and the
    // default seed is written.
    EXPECT_EQ(ReadText(dir.File("system.zvm_builder_tmp/packmol.inp")),
              "seed 1234567\ntolerance 2.0\nfiletype pdb\noutput output.pdb\nstructure mol1.pdb\n  number 500\n"
              "  inside box    1.00000    1.00000    1.00000   24.00000   24.00000   24.00000\nend structure\n");
    EXPECT_TRUE(built.m_Cell.m_bExist);
    // A 2.5 nm edge is 25 Å, so the volume is 15625 Å³.
    EXPECT_NEAR(built.m_Cell.GetVolume(), 25.0 * 25 * 25, 1e-6);
    for (const RAtom& atom : built.m_Atoms) ASSERT_TRUE(built.m_Cell.IsInside(atom.GetPosition()));
    const std::vector<RVector3> o = Oxygens(built);
    ASSERT_EQ(o.size(), 500u);
    // Oxygens are at least Packmol's 2.0 Å tolerance apart, with 0.2 Å of slack.
    EXPECT_GE(MinDistance(o, nullptr), 2.0 - 0.2);
    EXPECT_EQ(built.m_Atoms[0].m_residue, "SOL");
    EXPECT_NEAR(built.m_Atoms[0].m_dChargeUser, -0.8476, 1e-12);
    // Atom 0 is OW and atom 1 its first hydrogen, 1.0 Å apart in SPC/E.
    EXPECT_NEAR(built.GetAtomDistance(0, 1), 1.0, 1e-2);
    if (TLinuxEnv::Which("gmx").empty() || TGroTopPreprocessor::GetGmxDataDir().empty()) return;
    EXPECT_EQ(GromppRejects(dir, built, WATER_SPCE), "");
}

TEST(MDCellBuilderTest, FourAndFiveSiteWaterPassGrompp)
{
    if (!HavePackmol()) GTEST_SKIP() << "no packmol";
    for (const char* label : {"4-site (TIP4P)", "5-site (TIP5P)"}) {
        SCOPED_TRACE(label);
        TempDir dir;
        ScopedRecording rec;
        const EWaterModel water = TWaterModel::LabelToWaterModel(label);
        const int sites = TWaterModel::GetNsiteWater(water);
        const TMainModel built = TMDCellBuilderCore::GenerateSystem(WaterBox(2.0, 150, label), Displayed(dir));
        ASSERT_EQ(built.GetAtomCount(), 150 * sites) << LastMessage(rec);
        // With N sites per water, index N is the second water's oxygen, and N-1 is the first
        // water's last site, a site whose element is Lp.
        EXPECT_EQ(built.m_Atoms[sites].m_name, "OW");
        EXPECT_EQ(built.m_Atoms[sites - 1].GetElement(), "Lp");
        if (TLinuxEnv::Which("gmx").empty() || TGroTopPreprocessor::GetGmxDataDir().empty()) continue;
        EXPECT_EQ(GromppRejects(dir, built, water), "");
    }
}

TEST(MDCellBuilderTest, TriclinicBoxKeepsItsAnglesAndWholeMolecules)
{
    if (!HavePackmol()) GTEST_SKIP() << "no packmol";
    TempDir dir;
    RMDCellBuilderConfig config = WaterBox(2.5, 300);
    config.strBoxType = "triclinic";
    config.strAnglesAB = "60";
    config.strAnglesCA = "80";
    ScopedRecording rec;
    const TMainModel built = TMDCellBuilderCore::GenerateSystem(config, Displayed(dir));
    ASSERT_EQ(built.GetAtomCount(), 900) << LastMessage(rec);
    // Angle 2 is between a and b, and angle 1 between c and a, matching AB=60 and CA=80.
    EXPECT_NEAR(built.m_Cell.GetAngle(2), 60.0, 1e-9);
    EXPECT_NEAR(built.m_Cell.GetAngle(1), 80.0, 1e-9);
    for (int i = 0; i < built.GetAtomCount(); i += 3) {
        // Molecules are not sheared, and their centres lie in the cell.
        EXPECT_NEAR(built.GetAtomDistance(i, i + 1), 1.0, 1e-2);
        EXPECT_NEAR(built.GetAtomDistance(i, i + 2), 1.0, 1e-2);
        const RVector3 centre = (built.m_Atoms[i].GetPosition() + built.m_Atoms[i + 1].GetPosition() +
                                 built.m_Atoms[i + 2].GetPosition()) * (1.0 / 3);
        EXPECT_TRUE(built.m_Cell.IsInside(centre));
    }
    // Periodic images keep their distance too.
    EXPECT_GE(MinDistance(Oxygens(built), &built.m_Cell), 2.0 - 0.2);
    if (TLinuxEnv::Which("gmx").empty() || TGroTopPreprocessor::GetGmxDataDir().empty()) return;
    EXPECT_EQ(GromppRejects(dir, built, WATER_SPCE), "");
}

TEST(MDCellBuilderTest, SolvatesAFixedMoleculeAndInsertsIons)
{
    if (!HavePackmol()) GTEST_SKIP() << "no packmol";
    ScopedUserHome home; // the solute file is read like a user's
    TempDir dir;
    WriteText(dir.File("na.xyz"), "1\nsodium\nNa 0 0 0\n");
    RMDCellBuilderConfig config = WaterBox(3.0, 200);
    // The fixed solute row goes first, so its atoms take indices 0-21; the two sodium ions follow
    // the 200 waters.
    config.MDmol.insert(config.MDmol.begin(), Row("x", "1", false, FixturePath("pdb/00T_ideal_het.pdb")));
    config.MDmol.push_back(Row("ion", "2", true, dir.File("na.xyz")));
    ScopedRecording rec;
    const TMainModel built = TMDCellBuilderCore::GenerateSystem(config, Displayed(dir));
    // 22 solute atoms + 200 × 3 water atoms + 2 ions = 624.
    ASSERT_EQ(built.GetAtomCount(), 22 + 600 + 2) << LastMessage(rec);
    EXPECT_TRUE(fs::exists(dir.File("system.zvm_builder_tmp/fixed.pdb")));
    // The solute sits whole in the middle of the box.
    const RVector3 centre = built.GetGeometricCenter([] {
        TGroup<int> first;
        for (int i = 0; i < 22; ++i) first.Add(i);
        return first;
    }());
    // A 3 nm box has its centre at 15 Å on each axis.
    EXPECT_NEAR((centre - RVector3{15, 15, 15}).Norm(), 0.0, 1e-6);
    EXPECT_EQ(built.m_Atoms[0].m_residue, "00T");
    // Atoms 622 and 623 are the two ions, with residue and atom name NA.
    EXPECT_EQ(built.m_Atoms[622].m_residue, "NA");
    EXPECT_EQ(built.m_Atoms[623].m_name, "NA");
    const auto rows = SystemMoleculeRows(built);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, long long>>{{"00T", 1}, {"SOL", 200}, {"NA", 2}}));
    // The solute's parameters come from an include named after its residue.
    EXPECT_NE(SystemTopText(built, "oplsaa", WATER_SPCE).find("#include \"00T.itp\"\n"), std::string::npos);
}

} // namespace
