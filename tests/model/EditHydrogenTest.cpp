/*
 * Tests hydrogen completion on heavy-atom skeletons, built by deleting hydrogens, perceiving bonds
 * and making a Z-matrix, then adding hydrogens and checking how many land on each heavy atom and
 * where. New hydrogens are appended after the heavy atoms, each with a Z-matrix row whose length,
 * angle and dihedral the helpers compare with the actual coordinates. Fixture files give the
 * expected counts from the hydrogens they record; charged groups come from small generated
 * molfiles, and when Open Babel is installed it completes the same files as a check of the totals.
 * Other tests cover one-at-a-time completion, replacement by count, multi-selection, refusal
 * without a Z-matrix and rescaling of coordinates given in bohr.
 */
#include "model/EditHydrogen.h"
#include "model/PhysConst.h"
#include "support/Fixtures.h"
#include "support/OpenBabel.h"
#include "support/TempDir.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace {

// Expected verbatim as the only message when completion is tried on a model without a Z-matrix.
constexpr const char* kNeedZMatrix =
    "Generate Z-Matrix in advence by [Edit]-[Automatically Adjust Atoms/Bonds]-[Regenerate Z-Matrix].";

// Heavy atoms with perceived bonds and a Z-matrix, ready for completion.
TMainModel Skeleton(TMainModel model)
{
    // Hydrogens go first so that bond perception and the Z-matrix cover only heavy atoms; the
    // Z-matrix is needed because completion refuses to run without one.
    TEditHydrogen::DeleteHydrogenAll(model);
    model.ConnectBondsAll({});
    model.XYZToZMatrixAll(false);
    return model;
}

TMainModel Molecule(std::initializer_list<std::pair<const char*, RVector3>> atoms)
{
    TMainModel model;
    // Each pair is an element symbol and a position; the model then passes through Skeleton.
    for (const auto& [element, p] : atoms) model.m_Atoms.Add(RAtom::Create(element, p));
    return Skeleton(model);
}

// Hydrogens bonded to each atom.
std::vector<int> HydrogensPerAtom(const TMainModel& model)
{
    std::vector<int> count(static_cast<size_t>(model.GetAtomCount()), 0);
    // Counted per bond end, so a hydrogen adds one to whichever atom it is bonded to.
    for (const RBond& b : model.m_Bonds) {
        if (model.m_Atoms[b.m_iAtom2].IsHydrogen()) ++count[static_cast<size_t>(b.m_iAtom1)];
        if (model.m_Atoms[b.m_iAtom1].IsHydrogen()) ++count[static_cast<size_t>(b.m_iAtom2)];
    }
    return count;
}

// The same per heavy atom of a fixture, from the bonds its file records, in skeleton order.
std::vector<int> RecordedHydrogensPerHeavyAtom(const TMainModel& model)
{
    const std::vector<int> perAtom = HydrogensPerAtom(model);
    // Counts of the non-hydrogen atoms in ascending index order, which lines up with the first
    // entries of a completed model cut down to its heavy atoms.
    std::vector<int> heavy;
    for (int i = 0; i < model.GetAtomCount(); ++i)
        if (!model.m_Atoms[i].IsHydrogen()) heavy.push_back(perAtom[static_cast<size_t>(i)]);
    return heavy;
}

// Radians to degrees, since Z-matrix angles and dihedrals are compared in degrees.
double Deg(double radians) { return radians * PhysConst::kRadToDeg; }

// Dihedrals of 180 and -180 are the same.
double DihedralGap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Every new hydrogen sits where its Z-matrix row puts it, bonded to the row's
// first reference, and clear of the other atoms.
void ExpectHydrogensMatchTheirRows(const TMainModel& model, int firstNew)
{
    ASSERT_TRUE(model.HasCompleteZMatrix());
    const auto pos = [&](int k) { return model.m_Atoms[k].GetPosition(); };
    // Rows from firstNew on belong to the hydrogens added by the call under test.
    for (int h = firstNew; h < model.GetAtomCount(); ++h) {
        const RZMatrixItem& row = model.m_ZMatrix[h];
        ASSERT_TRUE(model.m_Atoms[h].IsHydrogen());
        ASSERT_GE(row.m_na, 0);
        EXPECT_TRUE(model.IsBonded(h, row.m_na)) << "H " << h;
        // m_geod holds length, angle and dihedral in that order; the angle and dihedral are
        // checked only when their reference atoms are set.
        EXPECT_NEAR(RVector3::GetDistance(pos(h), pos(row.m_na)), row.m_geod[0], 1e-9) << "H " << h;
        if (row.m_nb >= 0) {
            EXPECT_NEAR(Deg(RVector3::GetAngle(pos(h), pos(row.m_na), pos(row.m_nb))), row.m_geod[1], 1e-6)
                << "H " << h;
        }
        // Near 180° the dihedral is undefined and is skipped; DihedralGap folds the difference
        // into ±180, so 179.9 against -179.9 gives 0.2.
        if (row.m_nc >= 0 && row.m_geod[1] < 179.9) {
            const double dihedral = Deg(RVector3::GetDihedral(pos(h), pos(row.m_na), pos(row.m_nb), pos(row.m_nc)));
            EXPECT_LT(DihedralGap(dihedral, row.m_geod[2]), 1e-6) << "H " << h << ": " << dihedral;
        }
        for (int k = 0; k < model.GetAtomCount(); ++k) {
            if (k != h && k != row.m_na) {
                // Apart from its own bonded atom, nothing may be within 1.45 of a new hydrogen.
                EXPECT_GT(RVector3::GetDistance(pos(h), pos(k)), 1.45) << "H " << h << " near " << k;
            }
        }
    }
}

// Common neutral organic molecules stripped of their hydrogens get them back,
// atom by atom.
TEST(HydrogenFixture, SkeletonsGetTheirHydrogensBack)
{
    struct Case {
        const char* file;
        int hydrogens;
    };
    const Case cases[] = {
        {"mol/xtbtopo.mol", 10},              // divinylbenzene
        {"sdf/marvin_molecule.sdf", 28},      // amide, sp3 chain, aromatic ring
        {"sdf/kevlar_702atoms.sdf", 252},     // aromatic polyamide
        {"mol2/molecules_200_crlf.mol2", 19}, // each of 200 conformers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A file can hold several records; each is completed on its own.
        const std::vector<TMainModel> records = ReadFixtureModels(c.file);
        ASSERT_FALSE(records.empty());
        for (const TMainModel& record : records) {
            TMainModel model = Skeleton(record);
            const int heavy = model.GetAtomCount();
            ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
            EXPECT_EQ(model.GetHydrogenAtomCount(), c.hydrogens) << record.m_sample;
            std::vector<int> perHeavy = HydrogensPerAtom(model);
            // New hydrogens are appended, so the first heavy entries belong to the heavy atoms.
            perHeavy.resize(static_cast<size_t>(heavy));
            // Compared atom by atom with the hydrogens the record itself carries.
            EXPECT_EQ(perHeavy, RecordedHydrogensPerHeavyAtom(record)) << record.m_sample;
            ExpectHydrogensMatchTheirRows(model, heavy);
        }
    }
}

// A molfile of the given atoms (symbol, position, charge) and bonds, charges
// on "M  CHG" lines.
std::string Molfile(std::initializer_list<std::tuple<const char*, RVector3, int>> atoms,
                    std::initializer_list<std::tuple<int, int, int>> bonds)
{
    char line[100];
    // V2000 counts line with atom and bond counts in three-character fields; acetate's starts "  7
    // 6".
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
    // Three header lines precede the counts line; charges collects the charge pairs while the
    // atoms are written.
    std::string text = std::string("charged\n  test\n\n") + line, charges;
    int index = 0, charged = 0;
    for (const auto& [symbol, p, charge] : atoms) {
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", p.x, p.y, p.z,
                      symbol);
        text += line;
        // Molfile atom numbers start at 1, so the index is advanced before a charge pair records
        // it.
        ++index;
        if (charge == 0) continue;
        std::snprintf(line, sizeof line, " %3d %3d", index, charge);
        charges += line;
        ++charged;
    }
    for (const auto& [a, b, order] : bonds) {
        // Bond rows take 1-based atom numbers and the bond order.
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", a, b, order);
        text += line;
    }
    if (charged > 0) {
        std::snprintf(line, sizeof line, "M  CHG%3d", charged);
        // For acetate the single charged oxygen gives "M  CHG  1   4  -1".
        text += line + charges + "\n";
    }
    return text + "M  END\n";
}

// Charged groups of no fixture: acetate and a methyl phosphate monoanion.
const std::string kAcetate = Molfile({{"C", {0, 0, 0}, 0},
                                      {"C", {1.52, 0, 0}, 0},
                                      {"O", {2.15, 1.08, 0}, 0},
                                      {"O", {2.15, -1.08, 0}, -1},
                                      {"H", {-0.36, 1.03, 0}, 0},
                                      {"H", {-0.36, -0.51, 0.89}, 0},
                                      {"H", {-0.36, -0.51, -0.89}, 0}},
                                     {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}});
// Oxygen 6 carries the charge while oxygen 5 holds hydrogen 7, so the phosphate has one P–OH.
const std::string kMethylPhosphate = Molfile({{"C", {0, 0, 0}, 0},
                                              {"O", {1.43, 0, 0}, 0},
                                              {"P", {2.3, 1.2, 0}, 0},
                                              {"O", {3.75, 0.85, 0}, 0},
                                              {"O", {1.95, 2.0, 1.3}, 0},
                                              {"O", {1.95, 2.0, -1.3}, -1},
                                              {"H", {2.3, 2.9, 1.35}, 0},
                                              {"H", {-0.36, 1.03, 0}, 0},
                                              {"H", {-0.36, -0.51, 0.89}, 0},
                                              {"H", {-0.36, -0.51, -0.89}, 0}},
                                             {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}, {3, 5, 1}, {3, 6, 1}, {5, 7, 1},
                                              {1, 8, 1}, {1, 9, 1}, {1, 10, 1}});

// Deleting and re-adding hydrogens ("-hdel -hadd") keeps charged groups
// charged: ammonium, iminium and pyridinium cations, nitro groups,
// sulfonate, carboxylate and phosphate anions, from molfile charges and SYBYL
// types. The bonds are those of the file. Open Babel, deleting and adding the
// hydrogens of the same file, is the referee for the total.
TEST(HydrogenFixture, ChargedGroupsGetTheirHydrogensBack)
{
    // file holds either a fixture path or a whole molfile text; record picks one record from it.
    struct Case {
        const char* what;
        std::string file; // a fixture, or the text of a molfile
        size_t record;
    };
    const Case cases[] = {
        {"tertiary ammonium chloride", "sdf/cantest_20records.sdf", 2},
        {"iminium", "sdf/cantest_20records.sdf", 3},
        {"nitro", "sdf/cantest_20records.sdf", 5},
        {"sulfonate, pyridinium", "sdf/cantest_20records.sdf", 9},
        {"ammonium", "mol/numrotors_mmmdl.mol", 0},
        {"quaternary nitrogen", "sdf/marvin_molecule.sdf", 0},
        {"peptide: N.4 termini and lysine, O.co2 carboxylate", "mol2/ligand_2w73.mol2", 0},
        {"aromatic carboxylate O.co2", "mol2/culgi_00.mol2", 0},
        {"acetate", kAcetate, 0},
        {"methyl phosphate", kMethylPhosphate, 0},
    };
    // Open Babel is only a cross-check; without it the per-atom comparison still runs.
    const bool referee = OpenBabelPresent();
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Text made by Molfile always ends with the M  END line, which tells it apart from a
        // fixture path.
        const bool text = c.file.ends_with("M  END\n");
        const std::string path = text ? dir.File("charged.mol") : FixturePath(c.file);
        // Written to a temporary file so that Open Babel has a path to read.
        if (text) WriteText(path, c.file);
        std::vector<TMainModel> records(1);
        if (text) ASSERT_TRUE(records[0].ReadMolString(c.file));
        else records = ReadFixtureModels(c.file);
        ASSERT_GT(records.size(), c.record);
        const TMainModel& record = records[c.record];
        TMainModel model = record;
        // Unlike Skeleton, bonds are not perceived again: the bonds and bond orders read from the
        // file stay.
        TEditHydrogen::DeleteHydrogenAll(model);
        model.XYZToZMatrixAll(false);
        const int heavy = model.GetAtomCount();
        ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
        std::vector<int> perHeavy = HydrogensPerAtom(model);
        perHeavy.resize(static_cast<size_t>(heavy));
        EXPECT_EQ(perHeavy, RecordedHydrogensPerHeavyAtom(record));
        if (!referee) continue;
        // The extension without its dot names the format, for example mol for charged.mol.
        const std::string format = std::filesystem::path(path).extension().string().substr(1);
        // Open Babel's -d deletes and -h adds hydrogens, repeating the same round trip.
        const auto completed = OpenBabelModels(path, format, {"-d", "-h"});
        ASSERT_TRUE(completed && completed->size() > c.record);
        // Only the totals are compared with the referee, not how hydrogens are spread over atoms.
        EXPECT_EQ((*completed)[c.record].GetHydrogenAtomCount(), model.GetHydrogenAtomCount());
    }
}

TEST(HydrogenPlacement, SmallMoleculesFollowTheTable)
{
    struct Case {
        const char* what;
        TMainModel model;
        std::vector<int> hydrogens;
        // Length and angle of the first new hydrogen on each heavy atom.
        std::vector<std::pair<double, double>> firstRow;
    };
    // Expected length of every C–H row in the table below.
    const double ch = 0.76 + 0.31;
    const Case cases[] = {
        {"ethane", Molecule({{"C", {0, 0, 0}}, {"C", {1.54, 0, 0}}}), {3, 3}, {{ch, 109}, {ch, 109}}},
        {"acetylene", Molecule({{"C", {0, 0, 0}}, {"C", {1.20, 0, 0}}}), {1, 1}, {{1.09, 180}, {1.09, 180}}},
        {"ethylene", Molecule({{"C", {0, 0, 0}}, {"C", {1.34, 0, 0}}}), {2, 2}, {{ch, 120}, {ch, 120}}},
        {"methanol", Molecule({{"C", {0, 0, 0}}, {"O", {1.43, 0, 0}}}), {3, 1}, {{ch, 109}, {0.97, 110}}},
        {"methylamine", Molecule({{"C", {0, 0, 0}}, {"N", {1.47, 0, 0}}}), {3, 2}, {{ch, 109}, {0.996, 114}}},
        {"methanethiol", Molecule({{"C", {0, 0, 0}}, {"S", {1.82, 0, 0}}}), {3, 1}, {{ch, 109}, {1.3, 100}}},
        {"water", Molecule({{"O", {0, 0, 0}}}), {2}, {{0.97, 0}}},
        {"methane", Molecule({{"C", {0, 0, 0}}}), {4}, {{ch, 0}}},
        {"acetonitrile",
         Molecule({{"C", {0, 0, 0}}, {"C", {1.46, 0, 0}}, {"N", {2.62, 0, 0}}}),
         {3, 0, 0},
         {{ch, 109}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMainModel model = c.model;
        const int heavy = model.GetAtomCount();
        ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
        std::vector<int> perHeavy = HydrogensPerAtom(model);
        perHeavy.resize(static_cast<size_t>(heavy));
        EXPECT_EQ(perHeavy, c.hydrogens);
        ExpectHydrogensMatchTheirRows(model, heavy);
        size_t next = 0;
        // Walks the new hydrogens in order and takes, for heavy atoms 0, 1, 2 in turn, the first
        // row attached to each; acetonitrile lists only atom 0, whose nitrile partners get none.
        for (int h = heavy; h < model.GetAtomCount() && next < c.firstRow.size(); ++h) {
            const RZMatrixItem& row = model.m_ZMatrix[h];
            if (row.m_na != static_cast<int>(next)) continue;
            EXPECT_NEAR(row.m_geod[0], c.firstRow[next].first, 1e-9) << "on atom " << next;
            // The angle is checked only when its reference is a heavy atom; for water and methane
            // it is not, so the 0 in their entries is never read.
            if (row.m_nb >= 0 && row.m_nb < heavy) {
                EXPECT_NEAR(row.m_geod[1], c.firstRow[next].second, 1e-9) << "on atom " << next;
            }
            ++next;
        }
    }
}

TEST(HydrogenPlacement, IsolatedHydridesHaveTheirAngles)
{
    // The H–X–H angle of bare methane, water and hydrogen sulfide.
    for (const auto& [element, angle] : {std::pair("C", 109.47), std::pair("O", 104.5), std::pair("S", 92.1)}) {
        TMainModel model = Molecule({{element, {1, 2, 3}}});
        ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
        const auto pos = [&](int k) { return model.m_Atoms[k].GetPosition(); };
        EXPECT_NEAR(Deg(RVector3::GetAngle(pos(1), pos(0), pos(2))), angle, 1e-9) << element;
        // Only methane has a second pair of hydrogens, checked with a looser tolerance.
        if (model.GetAtomCount() == 5) {
            EXPECT_NEAR(Deg(RVector3::GetAngle(pos(3), pos(0), pos(4))), angle, 0.01);
        }
    }
}

// In formic acid the hydroxy hydrogen is placed against the other oxygen.
TEST(HydrogenPlacement, HydroxyHydrogenTurnsTowardsAnOxygenBeyond)
{
    // Carbon 0 with oxygen 1 at 1.20 and oxygen 2 at about 1.34; hydrogen 4 goes on oxygen 2.
    TMainModel model = Molecule({{"C", {0, 0, 0}}, {"O", {1.20, 0, 0}}, {"O", {-0.67, 1.16, 0}}});
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    ASSERT_EQ(model.GetHydrogenAtomCount(), 2);
    const RZMatrixItem& hydroxy = model.m_ZMatrix[4];
    EXPECT_EQ(hydroxy.m_na, 2);
    // The hydroxy row takes oxygen 1 as dihedral reference, with its dihedral set to exactly 10
    // degrees.
    EXPECT_EQ(hydroxy.m_nc, 1);
    EXPECT_EQ(hydroxy.m_geod[2], 10.0);
}

TEST(HydrogenCompletion, NeedsACompleteZMatrix)
{
    TMainModel model;
    // Built by hand, not through Skeleton, so the model has no Z-matrix.
    model.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    model.SetSelectedAtom(0);
    // Unary plus turns each captureless lambda into a plain function pointer, so all three share
    // one type in the initializer list.
    const auto attempts = {+[](TMainModel& m) { return TEditHydrogen::AddHAllC(m); },
                           +[](TMainModel& m) {
                               bool updated = false;
                               return TEditHydrogen::AddHOnSelectedAtomC(m, updated);
                           },
                           +[](TMainModel& m) { return TEditHydrogen::N1AtomH1_Model(0, m); }};
    for (const auto attempt : attempts) {
        // A fresh recording per attempt, so each attempt's messages are counted on their own.
        ScopedRecording recording;
        EXPECT_FALSE(attempt(model));
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages[0].text, kNeedZMatrix);
        EXPECT_EQ(model.GetAtomCount(), 1);
    }
}

// Clicking an atom adds one hydrogen at a time until it has no room left; an
// isolated carbon starts as CH2.
TEST(HydrogenCompletion, OneMoreHydrogenPerCall)
{
    struct Case {
        const char* what;
        TMainModel model;
        std::vector<int> steps; // hydrogens on atom 0 after each call
    };
    // An isolated carbon gets two hydrogens on the first call; once an atom is full, further calls
    // add nothing.
    const Case cases[] = {
        {"isolated carbon", Molecule({{"C", {0, 0, 0}}}), {2, 3, 4, 4}},
        {"isolated oxygen", Molecule({{"O", {0, 0, 0}}}), {1, 2}},
        {"carbon of C-C", Molecule({{"C", {0, 0, 0}}, {"C", {1.54, 0, 0}}}), {1, 2, 3, 3}},
        {"carbon of C=C", Molecule({{"C", {0, 0, 0}}, {"C", {1.34, 0, 0}}, {"C", {-0.77, 1.33, 0}}}), {1, 2, 2}},
    };
    for (const Case& c : cases) {
        TMainModel model = c.model;
        model.SetSelectedAtom(0);
        for (size_t step = 0; step < c.steps.size(); ++step) {
            bool updated = false;
            ASSERT_TRUE(TEditHydrogen::AddHOnSelectedAtomC(model, updated));
            EXPECT_EQ(HydrogensPerAtom(model)[0], c.steps[step]) << c.what << ", call " << step + 1;
            // updated is true on the first call and whenever the count rose, and false once the
            // atom is full.
            EXPECT_EQ(updated, step == 0 || c.steps[step] != c.steps[step - 1]) << c.what << ", call " << step + 1;
            EXPECT_EQ(model.GetHydrogenAtomCount(), c.steps[step]) << "no hydrogen elsewhere";
        }
        // The rows of every hydrogen added over all calls are checked at the end.
        ExpectHydrogensMatchTheirRows(model, c.model.GetAtomCount());
    }
}

TEST(HydrogenCompletion, ReplacingHydrogensByCount)
{
    TMainModel model = Molecule({{"C", {0, 0, 0}}, {"C", {1.54, 0, 0}}});
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    // Sets atom 1 to one hydrogen, removing its other two: six atoms remain, two carbons and four
    // hydrogens.
    EXPECT_TRUE(TEditHydrogen::N1AtomH1_Model(1, model));
    EXPECT_EQ(HydrogensPerAtom(model), (std::vector<int>{3, 1, 0, 0, 0, 0}));
    // Two hydrogens on atom 1 gives five in total, with the Z-matrix still complete.
    EXPECT_TRUE(TEditHydrogen::N1AtomH2_Model(1, model));
    EXPECT_EQ(model.GetHydrogenAtomCount(), 5);
    EXPECT_TRUE(model.HasCompleteZMatrix());

    TMainModel crowded = Molecule({{"C", {0, 0, 0}},
                                   {"C", {1.54, 0, 0}},
                                   {"C", {-0.51, 1.45, 0}},
                                   {"C", {-0.51, -0.73, 1.26}},
                                   {"C", {-0.51, -0.73, -1.26}}});
    // Atom 0 is bonded to four carbons, so it has no room for a hydrogen and nothing is added.
    EXPECT_FALSE(TEditHydrogen::N1AtomH1_Model(0, crowded)) << "four heavy neighbours";
    EXPECT_EQ(crowded.GetAtomCount(), 5);
}

// With a multi-selection only the selected atoms are completed; hydrogens
// elsewhere stay where they are.
TEST(HydrogenCompletion, MultiSelectionCompletesSelectedAtomsOnly)
{
    TMainModel model = Molecule({{"C", {0, 0, 0}}, {"C", {1.54, 0, 0}}, {"O", {2.05, 1.35, 0}}});
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    // CH3, CH2 and OH, with the new hydrogens numbered from index 3 on.
    ASSERT_EQ(HydrogensPerAtom(model), (std::vector<int>{3, 2, 1, 0, 0, 0, 0, 0, 0}));
    const RVector3 methylH = model.m_Atoms[3].GetPosition();
    TEditHydrogen::N1AtomH1_Model(1, model); // leave the CH2 short of one
    model.SetMultiSelect(1, true);
    model.SetMultiSelect(2, true);
    // With atoms 1 and 2 multi-selected, only atom 1's missing hydrogen is added; the hydroxy
    // already has its one.
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    const std::vector<int> perAtom = HydrogensPerAtom(model);
    EXPECT_EQ(std::vector<int>(perAtom.begin(), perAtom.begin() + 3), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(model.GetHydrogenAtomCount(), 6);
    // The hydrogen at index 3 on the unselected methyl stays exactly where it was.
    EXPECT_EQ(model.m_Atoms[3].GetPosition(), methylH);
}

TEST(HydrogenCompletion, DeletingHydrogensKeepsTheZMatrixComplete)
{
    TMainModel model = Molecule({{"C", {0, 0, 0}}, {"O", {1.43, 0, 0}}});
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    TEditHydrogen::DeleteHydrogenAll(model);
    EXPECT_EQ(model.GetAtomCount(), 2);
    // Removing the hydrogens also removes their bonds and rows, leaving the C–O bond and a
    // complete Z-matrix for the two heavy atoms.
    EXPECT_TRUE(model.HasCompleteZMatrix());
    EXPECT_EQ(model.GetBondCount(), 1);
}

// Coordinates in bohr: the skeleton is scaled back before completion, and
// the hydrogens get ordinary lengths.
TEST(HydrogenCompletion, CoordinatesOutOfScaleAreRegularised)
{
    // Coordinates scaled by 1/0.529177, so a 1.54 bond becomes about 2.91.
    const double bohr = 1.0 / 0.529177;
    TMainModel model = Molecule({{"C", {0, 0, 0}}, {"C", {1.54 * bohr, 0, 0}}});
    // The bond is added by hand so the two carbons count as bonded at the scaled distance.
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    EXPECT_NEAR(TEditHydrogen::GetLengthMinCC(model), 1.54 * bohr, 1e-12);

    std::vector<std::string> log;
    TMainModel inRange = Molecule({{"C", {0, 0, 0}}, {"C", {1.54, 0, 0}}});
    // A C–C length already in range leaves coordinates and log untouched.
    TEditHydrogen::AdjustCoord(inRange, log);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inRange.m_Atoms[1].GetPosition().x, 1.54);

    TMainModel scaled = model;
    // Out of range, the coordinates are rescaled so the shortest C–C is 1.40, the Z-matrix length
    // follows, and one log line records it.
    TEditHydrogen::AdjustCoord(scaled, log);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(TEditHydrogen::GetLengthMinCC(scaled), 1.40, 1e-12);
    EXPECT_NEAR(scaled.m_ZMatrix[1].m_geod[0], 1.40, 1e-12);

    // AddHAllC applies the same rescaling before adding, so the new C–H length is the ordinary
    // one.
    ASSERT_TRUE(TEditHydrogen::AddHAllC(model));
    EXPECT_NEAR(TEditHydrogen::GetLengthMinCC(model), 1.40, 1e-12);
    EXPECT_NEAR(RVector3::GetDistance(model.m_Atoms[0].GetPosition(), model.m_Atoms[2].GetPosition()), 0.76 + 0.31,
                1e-9);
    // Without any C–C pair the shortest C–C length is reported as -1.
    EXPECT_EQ(TEditHydrogen::GetLengthMinCC(Molecule({{"C", {0, 0, 0}}, {"O", {1, 0, 0}}})), -1.0);
}

} // namespace
