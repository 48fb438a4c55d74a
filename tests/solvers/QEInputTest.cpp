/*
 * Tests the Quantum ESPRESSO input side: Bravais-lattice detection and its inverse, k-point mesh
 * strings, and the pw.x/cp.x input text built from a model, a keyword text and a parameter set. It
 * also covers refusals and their messages, round trips through keyword text and settings files,
 * reading fixture inputs and cell units, pseudopotential headers and ranking, and parameter
 * validation. Small helpers build a two-atom fcc silicon cell and a two-atom cubic box, give every
 * species a pseudopotential, and compare two structures within a tolerance. The fixture loads the
 * element table from a scoped user home before each test, so element symbols and species labels
 * resolve. Tests that check messages open a ScopedRecording and count exactly what was reported.
 */
#include "fileio/FileIoFixtures.h"
#include "model/MainModel.h"
#include "model/PhysConst.h"
#include "solvers/QEInput.h"
#include "solvers/QELattice.h"
#include "solvers/QEParams.h"
#include "solvers/QEPseudo.h"
#include "solvers/QEPwout.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Plain substring test; every check on generated input text goes through it, so a match may sit
// anywhere in the text, not only at a line start.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Silicon in its two-atom fcc cell, a = 5.43 A.
TMainModel Silicon()
{
    // The vectors are fcc primitive vectors of the cube edge 5.43, so h = 2.715. The second atom
    // at (h/2, h/2, h/2) lies at a/4 (1,1,1), which is crystal (0.25, 0.25, 0.25) in this basis,
    // as the silicon input test expects.
    TMainModel model;
    const double h = 5.43 / 2;
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{0, h, h}, RVector3{h, 0, h}, RVector3{h, h, 0}};
    model.m_Atoms.Add(RAtom::Create("Si", 0, 0, 0));
    model.m_Atoms.Add(RAtom::Create("Si", h / 2, h / 2, h / 2));
    return model;
}

// A cube of edge a holding C at x = 0.5 and O at x = 1.6, both at y = z = 0.5, so the two atoms
// sit 1.1 apart along x.
TMainModel Cubic(double a)
{
    TMainModel model;
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{a, 0, 0}, RVector3{0, a, 0}, RVector3{0, 0, a}};
    model.m_Atoms.Add(RAtom::Create("C", 0.5, 0.5, 0.5));
    model.m_Atoms.Add(RAtom::Create("O", 1.6, 0.5, 0.5));
    return model;
}

TQEParams Configured(const TMainModel& model)
{
    TQEParams param;
    // Sets a Pseudo entry for each label QESpeciesLabels gives, named after the label, so "Si"
    // gets "Si.UPF". This is enough for GetInputFilePW to accept the species; Mass is left unset.
    for (const std::string& label : QESpeciesLabels(model)) param.AttrFor(label).values["Pseudo"] = label + ".UPF";
    return param;
}

// Only pairs with k == j are checked, so each cell vector is compared with the vector of the same
// index. Atoms are compared in order by element and position. A count mismatch ends this helper
// through ASSERT_EQ before any atom is indexed.
void ExpectSameStructure(const TMainModel& a, const TMainModel& b, double tol)
{
    ASSERT_EQ(a.GetAtomCount(), b.GetAtomCount());
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) {
            const RVector3 d = a.m_Cell.m_vector[static_cast<size_t>(k)] - b.m_Cell.m_vector[static_cast<size_t>(j)];
            if (k == j) {
                EXPECT_LT(std::sqrt(d * d), tol) << "cell vector " << k;
            }
        }
    for (int i = 0; i < a.GetAtomCount(); ++i) {
        EXPECT_EQ(a.m_Atoms[i].GetElement(), b.m_Atoms[i].GetElement());
        const RVector3 d = a.m_Atoms[i].GetPosition() - b.m_Atoms[i].GetPosition();
        EXPECT_LT(std::sqrt(d * d), tol) << "atom " << i;
    }
}

// Takes the set by value, so the caller's copy is untouched. It pairs the cp task with ion
// dynamics "none", because a BFGS value is refused for cp.x, as the validation test shows.
TQEParams CarParrinello(TQEParams param)
{
    param.SetVal("TASK", "cp");
    param.SetVal("IONDYNAMICS", "none");
    return param;
}

class QEInputTest : public ::testing::Test {
protected:
    // home is constructed with the fixture, before SetUp runs, so its element table file exists
    // when it is loaded.
    void SetUp() override { TAtomParam::Initialize(home.ElementTableFile()); }
    ScopedUserHome home;
};

} // namespace

TEST(QELattice, DetectsTheLatticesItBuildsAndNothingElse)
{
    const double bohr = DerivedConstants().bohrInA;
    // Each case is converted to vectors in bohr, scaled to angstrom, and must be detected again
    // with the same ibrav and all six celldm within 1e-9. The cases cover cubic, fcc, both bcc
    // settings, hexagonal, tetragonal and orthorhombic.
    const RQELattice cases[] = {
        {1, {10.2, 0, 0, 0, 0, 0}}, {2, {10.2, 0, 0, 0, 0, 0}},   {3, {6.0, 0, 0, 0, 0, 0}},
        {-3, {6.0, 0, 0, 0, 0, 0}}, {4, {9.28, 0, 1.1, 0, 0, 0}}, {6, {7.0, 0, 1.4, 0, 0, 0}},
        {8, {7.0, 1.2, 1.4, 0, 0, 0}},
    };
    for (const RQELattice& c : cases) {
        SCOPED_TRACE(c.ibrav);
        // The optional is dereferenced directly, so every ibrav listed here has to be one
        // QELatticeVectors builds.
        auto vectors = *QELatticeVectors(c);
        for (RVector3& v : vectors) v = v * bohr;
        const std::optional<RQELattice> found = DetectQELattice(vectors);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->ibrav, c.ibrav);
        for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(found->celldm[k], c.celldm[k], 1e-9);
    }
    // fcc in another orientation is still fcc: only lengths, angles and handedness count.
    const std::optional<RQELattice> si = DetectQELattice(Silicon().m_Cell.m_vector);
    ASSERT_TRUE(si);
    EXPECT_EQ(si->ibrav, 2);
    // celldm(1) is in bohr: 5.43 / bohrInA gives the 10.261 that the silicon input writes.
    EXPECT_NEAR(si->celldm[0], 5.43 / bohr, 1e-9);
    // Monoclinic, or a left-handed fcc basis: only the free form fits.
    EXPECT_FALSE(DetectQELattice({RVector3{5, 0, 0}, RVector3{0, 6, 0}, RVector3{1, 0, 7}}));
    auto mirrored = Silicon().m_Cell.m_vector;
    // Swapping two vectors flips the sign of the triple product, so the same fcc lengths and
    // angles become a left-handed basis.
    std::swap(mirrored[0], mirrored[1]);
    EXPECT_FALSE(DetectQELattice(mirrored));
    // An unknown ibrav gives no vectors at all.
    EXPECT_FALSE(QELatticeVectors({99, {1, 0, 0, 0, 0, 0}}));
}

TEST_F(QEInputTest, KPointMeshes)
{
    // 2 pi / (5 * 0.3) = 4.19.
    EXPECT_EQ(GetKPByKspaceBulk(Cubic(5), 0.3), "4 4 4 0 0 0");
    // The mesh is the same 4 4 4; the third argument only turns the offsets from 0 0 0 into 1 1 1.
    EXPECT_EQ(GetKPByKspaceBulk(Cubic(5), 0.3, true), "4 4 4 1 1 1");
    // A spacing of zero or below cannot divide, and gives the 1 1 1 mesh.
    EXPECT_EQ(GetKPByKspaceBulk(Cubic(5), 0), "1 1 1 0 0 0");
    EXPECT_EQ(GetKPByKspaceBulk(Cubic(5), -1), "1 1 1 0 0 0");
    // 2 pi / (500 * 0.3) is about 0.042, raised to the minimum of 1.
    EXPECT_EQ(GetKPByKspaceBulk(Cubic(500), 0.3), "1 1 1 0 0 0"); // never below 1
    // A slab: atoms spread in x and y, a vacuum gap along z.
    TMainModel slab = Cubic(5);
    // The third vector is stretched to 20 while both atoms stay between z = 1 and z = 2, leaving a
    // vacuum gap along z. The slab mesh keeps 1 along that axis and uses the spacing for the other
    // two.
    slab.m_Cell.m_vector[2] = {0, 0, 20};
    slab.m_Atoms[0].SetPosition({0.5, 0.5, 1});
    slab.m_Atoms[1].SetPosition({3.0, 3.0, 2});
    EXPECT_EQ(GetKPByKspaceSlab(slab, 0.3), "4 4 1 0 0 0");
    TMainModel sideways = slab;
    // Swapping x and z in both the cell and the atoms moves the vacuum onto the first axis. The
    // mesh 1 4 4 shows that the vacuum direction is found from the geometry, not assumed to be z.
    std::swap(sideways.m_Cell.m_vector[0], sideways.m_Cell.m_vector[2]);
    for (RAtom& a : sideways.m_Atoms) std::swap(a.Position().x, a.Position().z);
    EXPECT_EQ(GetKPByKspaceSlab(sideways, 0.3, true), "1 4 4 1 1 1");
}

TEST_F(QEInputTest, InputForSiliconDetectsFccAndWritesEveryPlaceholder)
{
    const TMainModel si = Silicon();
    TQEParams param = Configured(si);
    // With Mass set, the species line reads "Si 28.086 Si.UPF".
    param.AttrFor("Si").values["Mass"] = "28.086";
    // The work folder is written verbatim into outdir, blank and trailing slash included; only
    // cp.x refuses a blank. Detected fcc gives ibrav 2 with celldm(1), crystal positions and no
    // CELL_PARAMETERS card. No % placeholder may survive.
    const std::optional<std::string> text = GetInputFilePW(si, param.GetKeyword(), param, "/tmp/job 1/");
    ASSERT_TRUE(text);
    EXPECT_TRUE(Has(*text, "  ibrav         = 2,\n  celldm(1) = 10.261")) << *text;
    EXPECT_TRUE(Has(*text, "  nat           = 2,"));
    EXPECT_TRUE(Has(*text, "  ntyp          = 1,"));
    EXPECT_TRUE(Has(*text, "  outdir        = '/tmp/job 1/',"));
    EXPECT_TRUE(Has(*text, "restart_mode  = 'from_scratch'"));
    EXPECT_TRUE(Has(*text, "ATOMIC_SPECIES\nSi 28.086 Si.UPF\nATOMIC_POSITIONS crystal\nSi   0.000000000   0.000000000   0.000000000\nSi   0.250000000   0.250000000   0.250000000\nK_POINTS automatic\n"));
    EXPECT_FALSE(Has(*text, "CELL_PARAMETERS"));
    EXPECT_FALSE(Has(*text, "%")) << *text;

    // A keyword text with a number for ibrav keeps it and writes no detected celldm.
    std::vector<std::string> keyword = param.GetKeyword();
    // Replacing the %IBRAV% placeholder with a literal ibrav = 0 switches detection off. Positions
    // are then written in angstrom, and the cell is written as a CELL_PARAMETERS card whose first
    // row is (0, h, h) = (0, 2.715, 2.715).
    for (std::string& line : keyword)
        if (Has(line, "%IBRAV%")) line = "  ibrav = 0,";
    const std::optional<std::string> free = GetInputFilePW(si, keyword, param, "./");
    ASSERT_TRUE(free);
    EXPECT_TRUE(Has(*free, "  ibrav = 0,"));
    EXPECT_FALSE(Has(*free, "celldm"));
    EXPECT_TRUE(Has(*free, "ATOMIC_POSITIONS angstrom"));
    EXPECT_TRUE(Has(*free, "CELL_PARAMETERS angstrom\n  0.000000000   2.715000000   2.715000000\n"));

    // A cell that is no Bravais lattice of pw.x: the free form, with a warning.
    TMainModel tilted = si;
    // This third vector breaks the fcc shape, so no lattice fits. The text falls back to ibrav 0
    // and exactly one warning is recorded, starting with the given prefix.
    tilted.m_Cell.m_vector[2] = {3, 2.5, 0.2};
    ScopedRecording recording;
    const std::optional<std::string> warned = GetInputFilePW(tilted, param.GetKeyword(), param, "./");
    ASSERT_TRUE(warned);
    EXPECT_TRUE(Has(*warned, "  ibrav         = 0,"));
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text.rfind("WARNING: A shape for the given structure", 0), 0u);
}

TEST_F(QEInputTest, RefusalsNameWhatIsMissing)
{
    const TMainModel si = Silicon();
    struct Case {
        const char* name;
        TMainModel model;
        TQEParams param;
        std::string workDir;
        std::string message;
    };
    TMainModel noCell = si;
    noCell.m_Cell.m_bExist = false;
    // Each case returns no text and records exactly one message. The cases are: a cell that does
    // not exist, a parameter set with no species attributes, an empty work folder, and a cp task
    // whose folder holds a blank.
    Case cases[] = {
        {"no cell", noCell, Configured(si), "./", "Create simulation cell before saving input file for QE"},
        {"no pseudopotential", si, TQEParams(), "./",
         "Some elements have not been configured. Open [Solid]-[Quantum ESPRESSO]-[Configure]. (GetInputFilePW)"},
        {"no work folder", si, Configured(si), "", "ERROR: invalid strWORKDIR (GetInputFilePW)"},
        {"blank in cp.x's folder", si, CarParrinello(Configured(si)), "/tmp/my runs/",
         "Do not include spaces in the file path when cp.x is used."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecording recording;
        EXPECT_FALSE(GetInputFilePW(c.model, c.param.GetKeyword(), c.param, c.workDir));
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages[0].text, c.message);
    }
}

// The calculation decides the program, and each program gets only the lines
// it reads; a keyword text of either reads back to the same set.
TEST_F(QEInputTest, NamelistsOfPwAndCp)
{
    // Exact lines that must be present in the header exactly when the module is cp.x, so pw.x
    // headers must lack every one of them.
    const std::vector<std::string> cpOnly{
        "  nr1b          = 0,",           "  nr3b          = 0,",
        "  emass               = 400.0,", "  emass_cutoff        = 2.5,",
        "  electron_dynamics   = 'damp',", "  electron_velocities = 'default',",
        "  orthogonalization   = 'ortho',"};
    // Keywords that must not appear anywhere in a cp.x header; for pw.x runs they are not
    // constrained by this list.
    const std::vector<std::string> pwOnly{"diagonalization", "pot_extrapolation", "wfc_extrapolation"};
    struct Case {
        const char* task;
        const char* ionDynamics;
        const char* module;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case sets TASK and IONDYNAMICS and expects the module and some present and absent parts
    // of the header; "&cell" appears only for the variable-cell cp task.
    const Case cases[] = {
        {"md",
         "verlet",
         "pw.x",
         {"  ion_dynamics      = 'verlet',", "  dt            = 20,", "  diagonalization     = 'david',",
          "  pot_extrapolation = 'atomic',", "  wfc_extrapolation = 'none',"},
         {"&cell"}},
        {"relax", "none", "pw.x", {"&ions"}, {"ion_dynamics", "dt "}},
        {"cp", "none", "cp.x", {"  calculation   = 'cp',", "  ion_dynamics      = 'none',", "  nstep         = 50,"},
         {"&cell"}},
        {"vc-cp", "damp", "cp.x", {"&cell", "  ion_dynamics      = 'damp',"}, {}},
        {"cp-wf", "verlet", "cp.x", {"  ion_temperature   = 'not_controlled',"}, {"&cell"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        TQEParams param;
        param.SetVal("TASK", c.task);
        param.SetVal("IONDYNAMICS", c.ionDynamics);
        EXPECT_STREQ(param.GetModuleQE(), c.module);
        const std::vector<std::string> header = param.GetInputFileHeader();
        std::string text;
        for (const std::string& l : header) text += l + "\n";
        // The program is taken from the expected module, so a wrong GetModuleQE also fails the
        // line checks below.
        const bool cp = std::string(c.module) == "cp.x";
        auto has = [&](const std::string& line) { return std::find(header.begin(), header.end(), line) != header.end(); };
        for (const std::string& line : cpOnly) EXPECT_EQ(has(line), cp) << line << "\n" << text;
        // Written as an implication: the check can only fail for cp.x runs.
        for (const std::string& keyword : pwOnly) EXPECT_TRUE(!cp || !Has(text, keyword)) << keyword;
        for (const std::string& line : c.present) EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
        for (const std::string& part : c.absent) EXPECT_FALSE(Has(text, part)) << part << "\n" << text;

        // pw.x's "none" is no line, so only cp.x's sets read back whole.
        if (!cp) continue;
        // A non-default EMASS makes the round trip carry a changed cp.x value, not only the
        // defaults.
        param.SetVal("EMASS", "300.0");
        TQEParams back;
        back.SetFromKeyword(param.GetKeyword());
        // Reading the keyword text back and writing it again must give the identical lines.
        EXPECT_EQ(back.GetKeyword(), param.GetKeyword());
    }
}

TEST_F(QEInputTest, ExtraLinesMagnetisationAndRunKinds)
{
    TQEParams param;
    // Extra lines for the system namelist are spliced in with a trailing comma added. An extra
    // ecutwfc replaces the default line instead of sitting beside it, and the last extra line
    // comes right before the "/" that closes the system namelist.
    param.slOther["system"] = {"ecutwfc = 60", "nosym_evc = .true."};
    // With two spins and a total magnetisation given, tot_magnetization is written and no
    // per-species placeholder appears.
    param.SetVal("NSPIN", "2");
    param.SetVal("TOTMAG", "2");
    const std::vector<std::string> header = param.GetInputFileHeader();
    std::string text;
    for (const std::string& l : header) text += l + "\n";
    EXPECT_TRUE(Has(text, "  ecutwfc = 60,\n")) << text;
    EXPECT_FALSE(Has(text, "ecutwfc       = 30"));
    EXPECT_TRUE(Has(text, "  nosym_evc = .true.,\n/\n&electrons"));
    EXPECT_TRUE(Has(text, "tot_magnetization = 2,"));
    EXPECT_FALSE(Has(text, "STARTING_MAGNETIZATION"));

    // Blanking TOTMAG leaves the %STARTING_MAGNETIZATION% placeholder in the header.
    // GetInputFilePW then fills it per species: Si with StartMag 0.5 becomes
    // starting_magnetization(1) = 0.5.
    param.SetVal("TOTMAG", "");
    const std::vector<std::string> perSpecies = param.GetInputFileHeader();
    EXPECT_NE(std::find(perSpecies.begin(), perSpecies.end(), "  %STARTING_MAGNETIZATION%,"), perSpecies.end());
    const TMainModel si = Silicon();
    TQEParams magnetic = Configured(si);
    magnetic.SetVal("NSPIN", "2");
    magnetic.AttrFor("Si").values["StartMag"] = "0.5";
    const auto input = GetInputFilePW(si, magnetic.GetKeyword(), magnetic, "./");
    ASSERT_TRUE(input);
    EXPECT_TRUE(Has(*input, "  starting_magnetization(1) = 0.5,\n"));

    // Ionic and cell namelists only for runs that move atoms or the cell.
    TQEParams vc;
    // vc-relax moves both atoms and cell, so the header gains &ions with bfgs, a &cell namelist
    // and forc_conv_thr.
    vc.SetVal("TASK", "vc-relax");
    std::string vcText;
    for (const std::string& l : vc.GetInputFileHeader()) vcText += l + "\n";
    EXPECT_TRUE(Has(vcText, "&ions\n  ion_dynamics      = 'bfgs',"));
    // The second alternative accepts any press_conv_thr line right after &cell, whatever its
    // spacing or value.
    EXPECT_TRUE(Has(vcText, "&cell\n  press_conv_thr= 0.5,") || Has(vcText, "&cell\n  press_conv_thr"));
    EXPECT_TRUE(Has(vcText, "forc_conv_thr"));
    std::string scfText;
    // A default parameter set moves nothing, so it has no &ions and no force threshold.
    for (const std::string& l : TQEParams().GetInputFileHeader()) scfText += l + "\n";
    EXPECT_FALSE(Has(scfText, "&ions"));
    EXPECT_FALSE(Has(scfText, "forc_conv_thr"));
}

TEST_F(QEInputTest, KeywordTextAndSettingsFileReadBack)
{
    TQEParams param;
    param.SetVal("TASK", "relax");
    param.SetVal("CUTOFFWAVEFUNC", "45");
    param.SetVal("OCCUPATIONS", "smearing");
    param.SetVal("TSTRESS", true);
    param.SetVal("KTYPE", "gamma");
    param.slOther["electrons"] = {"startingwfc = 'random'"};
    // The values map is replaced whole, so Si gets exactly these two attributes.
    param.AttrFor("Si").values = {{"Mass", "28.086"}, {"Pseudo", "Si.pz-vbc.UPF"}};
    TQEParams back;
    back.SetFromKeyword(param.GetKeyword());
    std::vector<std::string> keys;
    // The set read back from the keyword text must report no differing keys against the original.
    EXPECT_TRUE(back.FindParamDiff(param, keys));
    EXPECT_TRUE(keys.empty()) << keys.front();
    EXPECT_EQ(back.slOther["electrons"], param.slOther["electrons"]);
    // Comparing a set with its own keyword text gives no differences.
    EXPECT_TRUE(param.FindParamDiffUsingPwin(param.GetKeyword()).empty());

    const std::string file = home.File("set.qeset");
    // Saving and loading through a file in the scoped home keeps species attributes too.
    ASSERT_TRUE(param.SaveChild(file));
    TQEParams loaded;
    ASSERT_TRUE(loaded.LoadChild(file));
    EXPECT_TRUE(loaded.MatchChild(param));
    EXPECT_EQ(loaded.Attr("Si")->Get("Pseudo"), "Si.pz-vbc.UPF");
    EXPECT_EQ(loaded.GetValStr("CutoffWaveFunc"), "45"); // keys in any case
}

// Each fixture input gives the structure pw.x printed at the start of its
// output, and writing it out again gives an input that reads back the same.
TEST_F(QEInputTest, FixtureInputsGiveTheStructureOfTheirOutputs)
{
    for (const char* name : {"pw_scf", "pw_relax", "pw_vc-relax1", "pw_md", "aiida_vcrelax"}) {
        SCOPED_TRACE(name);
        TMainModel model;
        std::string error;
        // ReadQEInputFile fills both the structure and the keyword text m_strList1 that the rest
        // of the loop reuses.
        ASSERT_TRUE(ReadQEInputFile(FixturePath(std::string("qe/") + name + ".in"), model, error)) << error;
        // That workflow fixture's output was run on another lattice constant than its input's.
        if (std::string(name) != "aiida_vcrelax") {
            TQEPwout out;
            ASSERT_TRUE(out.Create(FixturePath(std::string("qe/") + name + ".out")));
            // GetInit gives the structure pw.x printed before the first step. It is rebuilt as a
            // model and compared within 2e-4, while the written-and-reread round trip below must
            // agree within 1e-6.
            const RQEStructure& init = *out.GetInit();
            TMainModel printed;
            printed.m_Cell.m_bExist = true;
            printed.m_Cell.m_vector = init.cell;
            for (size_t i = 0; i < init.positions.size(); ++i)
                printed.m_Atoms.Add(RAtom::Create(init.labels[i], init.positions[i]));
            ExpectSameStructure(model, printed, 2e-4);
        }

        TQEParams param;
        param.SetFromKeyword(model.m_strList1);
        // The input is written with the model's own keyword text, parsed back from its lines and
        // converted again, so any loss in writing shows up as a structure change.
        const std::optional<std::string> written = GetInputFilePW(model, model.m_strList1, param, "./");
        ASSERT_TRUE(written);
        RQEInput again;
        ASSERT_TRUE(ParseQEInput(Lines(*written), again, error)) << error;
        TMainModel reread;
        ASSERT_TRUE(QEInputToModel(again, reread, error)) << error << "\n" << *written;
        ExpectSameStructure(model, reread, 1e-6);
        // One ATOMIC_SPECIES line per species label: no species is dropped or duplicated on the
        // way out.
        EXPECT_EQ(again.Card("ATOMIC_SPECIES")->lines.size(), QESpeciesLabels(model).size()) << *written;
    }
    TMainModel relax;
    std::string error;
    ASSERT_TRUE(ReadQEInputFile(FixturePath("qe/pw_relax.in"), relax, error));
    // The per-atom flag read from the positions card; the second atom, O, is held fixed.
    EXPECT_EQ(relax.m_Atoms[1].GetLopt(1), "0"); // O is held fixed
    EXPECT_EQ(relax.m_Atoms[0].GetLopt(1), "1");
    TQEParams relaxParam;
    relaxParam.SetFromKeyword(relax.m_strList1);
    EXPECT_EQ(relaxParam.GetValStr("TASK"), "relax");
    // The value keeps its text as written in the input, Fortran exponent "D0" included.
    EXPECT_EQ(relaxParam.GetValStr("CUTOFFWAVEFUNC"), "24.D0");
    EXPECT_EQ(relaxParam.GetValStr("KTYPE"), "gamma");
    EXPECT_EQ(relaxParam.Attr("O")->Get("Pseudo"), "O.pz-rrkjus.UPF");

    TMainModel sio2;
    // A Wyckoff-position input is refused, with an error that mentions the space group.
    EXPECT_FALSE(ReadQEInputFile(FixturePath("qe/pw_lattice-wyckoff-sio2.in"), sio2, error));
    EXPECT_TRUE(Has(error, "space group")) << error;
    RQEInput unterminated;
    // A namelist without its closing "/" fails to parse with a "does not end" error.
    EXPECT_FALSE(ParseQEInput({"&system", "  ibrav = 1"}, unterminated, error));
    EXPECT_TRUE(Has(error, "does not end"));
}

// A CELL_PARAMETERS card without a unit is in units of the lattice parameter
// (celldm(1) or A), or bohr when the input gives none.
TEST_F(QEInputTest, CellParametersUnits)
{
    // The cases cover a unitless card scaled by celldm(1) (a "d0" exponent included), by A, or by
    // bohr when neither is given, plus explicit alat, bohr and angstrom with braces or
    // parentheses.
    const double bohr = DerivedConstants().bohrInA;
    struct Case {
        const char* card;
        const char* lattice;
        double scale; // angstrom per number
    };
    const Case cases[] = {
        {"CELL_PARAMETERS", "celldm(1) = 2.0d0,", 2 * bohr},
        {"CELL_PARAMETERS", "A = 1.5,", 1.5},
        {"CELL_PARAMETERS", "", bohr},
        {"CELL_PARAMETERS alat", "celldm(1) = 2.0,", 2 * bohr},
        {"CELL_PARAMETERS {alat}", "A = 1.5,", 1.5},
        {"CELL_PARAMETERS (bohr)", "", bohr},
        {"CELL_PARAMETERS angstrom", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.lattice);
        RQEInput input;
        std::string error;
        ASSERT_TRUE(ParseQEInput({"&system", "  ibrav = 0, nat = 1, ntyp = 1, " + std::string(c.lattice), "/",
                                  "ATOMIC_SPECIES", "Si 28.0855 Si.UPF", "ATOMIC_POSITIONS crystal",
                                  "Si 0.25 0.5 0.75", c.card, "3.0 0.0 0.0", "0.0 4.0 0.0", "1.0 0.0 5.0"},
                                 input, error))
            << error;
        TMainModel model;
        ASSERT_TRUE(QEInputToModel(input, model, error)) << error;
        const std::array<RVector3, 3> numbers{RVector3{3, 0, 0}, RVector3{0, 4, 0}, RVector3{1, 0, 5}};
        for (size_t k = 0; k < 3; ++k) {
            const RVector3 d = model.m_Cell.m_vector[k] - numbers[k] * c.scale;
            EXPECT_LT(std::sqrt(d * d), 1e-9) << k;
        }
        const RVector3 d = model.m_Atoms[0].GetPosition() - RVector3{1.5, 2.0, 3.75} * c.scale;
        EXPECT_LT(std::sqrt(d * d), 1e-9);
    }
}

TEST_F(QEInputTest, PseudopotentialHeadersAndPriority)
{
    std::filesystem::create_directories(home.File("pseudo"));
    // An old-style UPF header, read by the field on each line. Runs of blanks in the functional
    // collapse to single spaces, and the two numbers become the wavefunction and density cutoffs.
    const std::string v1 = home.Write("pseudo/Fe.pz-old.UPF", "<PP_INFO>\n</PP_INFO>\n<PP_HEADER>\n"
                                                              "   0                   Version Number\n"
                                                              "  Fe                   Element\n"
                                                              "   US                  Ultrasoft pseudopotential\n"
                                                              "    T                  Nonlinear Core Correction\n"
                                                              " SLA  PZ   NOGX NOGC   PZ   Exchange-Correlation functional\n"
                                                              "   25.0  200.0    Suggested cutoff for wfc and rho\n"
                                                              "</PP_HEADER>\n");
    const auto old = TQEPseudo::ReadHeader(v1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->element, "Fe");
    EXPECT_EQ(old->type, "US");
    EXPECT_EQ(old->functional, "SLA PZ NOGX NOGC PZ");
    EXPECT_DOUBLE_EQ(old->wfcCutoff, 25.0);
    EXPECT_DOUBLE_EQ(old->rhoCutoff, 200.0);
    // A UPF 2 header with attributes: the functional is trimmed and wfc_cutoff "4.0e1" reads as
    // 40.
    home.Write("pseudo/Fe.nc.UPF", "<UPF version=\"2.0.1\">\n<PP_HEADER\nelement=\"Fe\"\npseudo_type=\"NC\"\n"
                                   "functional=\" PBE \"\nwfc_cutoff=\"4.0e1\"\n/>\n");
    home.Write("pseudo/notes.txt", "not a pseudopotential");
    // The text file in the folder is not counted, so only the two UPF files are found.
    const auto all = TQEPseudo::FindAll({home.File("pseudo")});
    ASSERT_EQ(all.size(), 2u);
    // Norm-conserving first, unless the priority list says otherwise.
    EXPECT_EQ(TQEPseudo::Ranked(all, "Fe", {}).front().file, "Fe.nc.UPF");
    EXPECT_EQ(TQEPseudo::Ranked(all, "Fe", {"Fe.pz-old.UPF"}).front().file, "Fe.pz-old.UPF");
    EXPECT_DOUBLE_EQ(TQEPseudo::Ranked(all, "Fe", {}).front().wfcCutoff, 40.0);
    // An element with no file in the folder gives an empty ranking.
    EXPECT_TRUE(TQEPseudo::Ranked(all, "Si", {}).empty());
    // The priority list is stored and read back as the same single name.
    ASSERT_TRUE(TQEPseudo::SavePriorityList({"Fe.pz-old.UPF"}));
    EXPECT_EQ(TQEPseudo::ReadPriorityList(), std::vector<std::string>{"Fe.pz-old.UPF"});
    EXPECT_FALSE(TQEPseudo::ReadHeader(home.File("pseudo/notes.txt")));

    // A structure with an element no folder has is refused with the message.
    TMainModel uranium = Cubic(5);
    uranium.m_Atoms[0].SetElement("U", true);
    TQEParams param;
    ScopedRecording recording;
    EXPECT_FALSE(TQEPseudo::Configure(uranium, param));
    ASSERT_FALSE(recording.messages.empty());
    EXPECT_EQ(recording.messages.back().text.rfind("Some elements have not been configured.", 0), 0u);
}

TEST_F(QEInputTest, ValidationNamesTheWrongValues)
{
    TQEParams param;
    // Both the defaults and the cp defaults must pass, so each case below fails only for its own
    // value.
    EXPECT_TRUE(param.IsValid());
    EXPECT_TRUE(CarParrinello(param).IsValid());
    // cp.x knows no BFGS, and its own values are checked only for it.
    const struct {
        std::string key, value, task;
    } cases[] = {{"CUTOFFWAVEFUNC", "abc", "scf"}, {"DEGAUSS", "0", "scf"}, {"KSPACE", "x", "scf"},
                 {"NMDSTEP", "-1", "scf"},         {"IONDYNAMICS", "bfgs", "cp"}, {"EMASS", "0", "vc-cp"},
                 {"NR2B", "-4", "cp-wf"}};
    for (const auto& [key, value, task] : cases) {
        SCOPED_TRACE(key);
        // cp-family cases start from CarParrinello, so ion dynamics is not bfgs unless that is the
        // value under test; TASK is then set to the case's own task.
        TQEParams wrong = task == "scf" ? TQEParams() : CarParrinello(TQEParams());
        wrong.SetVal("TASK", task);
        wrong.SetVal(key, value);
        ScopedRecording recording;
        EXPECT_FALSE(wrong.IsValid());
        ASSERT_EQ(recording.messages.size(), 1u);
        // The single message must name the offending key.
        EXPECT_NE(recording.messages[0].text.find(key), std::string::npos) << recording.messages[0].text;
    }
}
