/*
 * Tests TVoronoiNeighbours, which writes voro.py into a work folder, runs it with a given Python
 * interpreter, reads the point pairs that share a Voronoi face from voro.txt, and adds the
 * neighbours of the selected atoms to the model's multi-selection, or whole molecules when asked.
 * Tests that use the real interpreter need its ase and scipy modules and are skipped otherwise.
 * The failure tests pass small shell scripts as the interpreter to check that each failure leaves
 * the selection untouched and reports a message starting with ERROR:.
 */
#include "jobs/VoronoiNeighbours.h"
#include "model/Molecule.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

using Indices = std::vector<int>;

bool PythonWithModules()
{
    // Exit status 0 means the interpreter exists and both modules import; all output is discarded.
    return std::system("/usr/bin/python3 -c 'import ase, scipy' >/dev/null 2>&1") == 0;
}

// Methane with its carbon at x: C, then four hydrogens at the corners of a
// tetrahedron.
void AddMethane(TModel& model, double x)
{
    // c is the index the new carbon will get, since atoms are appended; each hydrogen is bonded to
    // it right after being added, as the last atom.
    const int c = model.GetAtomCount();
    model.m_Atoms.Add(RAtom::Create("C", x, 0, 0));
    for (const RVector3& d : {RVector3{1, 1, 1}, RVector3{-1, -1, 1}, RVector3{-1, 1, -1}, RVector3{1, -1, -1}}) {
        // Each offset has length 0.63 times the square root of 3, which puts every hydrogen about
        // 1.09 from the carbon.
        model.m_Atoms.Add(RAtom::Create("H", RVector3{x, 0, 0} + d * 0.63));
        model.m_Bonds.Add(RBond::Create(c, model.GetAtomCount() - 1, BOND_SINGLE));
    }
}

class VoronoiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp means the test body never runs without the modules.
        if (!PythonWithModules()) GTEST_SKIP() << "/usr/bin/python3 lacks ase or scipy";
    }
    TVoronoiNeighbours::RRun Run() const { return {"/usr/bin/python3", dir.File("work"), 60000}; }
    static void Select(TModel& model, const Indices& atoms)
    {
        model.ClearMultiSelect();
        // Clearing first makes the selection exactly the given atoms.
        for (const int i : atoms) model.SetMultiSelect(i, true);
    }
    TempDir dir;
};

TEST_F(VoronoiTest, WritesTheScriptAndTheLogBesideThePoints)
{
    TModel model;
    AddMethane(model, 0);
    std::vector<std::pair<int, int>> pairs;
    ASSERT_TRUE(TVoronoiNeighbours::FindFacePairs(model, Run(), pairs));
    std::string script;
    for (const std::string& line : TVoronoiNeighbours::ScriptLines()) script += line + "\n";
    EXPECT_EQ(ReadText(dir.File("work/voro.py")), script);
    // The script writes each face pair as two numbers separated by a blank, which is the line
    // format read back from voro.txt.
    EXPECT_EQ(TVoronoiNeighbours::ScriptLines()[8], "   sarray.append(str(points[0]) + ' ' + str(points[1]) + '\\n')");
    EXPECT_TRUE(std::filesystem::exists(dir.File("work/voro.log")));
    EXPECT_EQ(pairs.size(), 10u); // five points in general position: every two share a face
}

TEST_F(VoronoiTest, ExpandsByOneShellOfNeighbours)
{
    TModel model;
    AddMethane(model, 0);
    Select(model, {0});
    ASSERT_TRUE(TVoronoiNeighbours::ExpandSelection(model, false, Run()));
    std::vector<int> selected = model.m_iMultiSelect.ToArray();
    // The first selected atom stays first, and the neighbours are added after it.
    EXPECT_EQ(selected.front(), 0);
    std::sort(selected.begin(), selected.end());
    // Only one shell is added: the carbon's face neighbours are its four hydrogens.
    EXPECT_EQ(selected, (Indices{0, 1, 2, 3, 4}));
}

TEST_F(VoronoiTest, ByMoleculeSelectsWholeMoleculesOnly)
{
    TModel model;
    AddMethane(model, 0);
    AddMethane(model, 3.5);
    AddMethane(model, 30); // far beyond every face of the first
    model.m_Atoms[12].Position().y += 0.1; // no symmetric ties
    Select(model, {1});
    ASSERT_TRUE(TVoronoiNeighbours::ExpandSelection(model, true, Run()));
    std::vector<int> molecule;
    TMolecule::SplitMolecules(model, molecule);
    std::set<int> chosenMolecules;
    // molecule maps each atom index to the molecule number that SplitMolecules assigned.
    for (const int i : model.m_iMultiSelect) chosenMolecules.insert(molecule[static_cast<size_t>(i)]);
    EXPECT_TRUE(chosenMolecules.count(0));
    int expectedCount = 0;
    for (const int m : chosenMolecules) expectedCount += static_cast<int>(std::count(molecule.begin(), molecule.end(), m));
    // The selection size equals the atom count of all chosen molecules, so no molecule is selected
    // in part.
    EXPECT_EQ(model.m_iMultiSelect.GetCount(), expectedCount);
}

TEST_F(VoronoiTest, NeighboursAcrossTheCellFaceCountInPeriodicStructures)
{
    // A at the -x face, B at the +x face, a cluster in the middle between
    // them: only the periodic image makes A and B neighbours.
    TModel model;
    // In a cube 10 wide, the two argon atoms are 9.3 apart in x directly but only 0.7 apart across
    // the x face.
    model.m_Atoms.Add(RAtom::Create("Ar", 0.3, 5, 5));
    model.m_Atoms.Add(RAtom::Create("Ar", 9.6, 5.2, 4.9));
    for (const RVector3& p : {RVector3{5.1, 5, 5}, RVector3{3, 5.1, 5}, RVector3{7, 4.9, 5.2}, RVector3{5, 2, 5.1},
                              RVector3{5.2, 8, 4.8}, RVector3{4.9, 5, 2}, RVector3{5, 5.1, 8}})
        model.m_Atoms.Add(RAtom::Create("Ne", p));
    const auto expandFromA = [&](bool periodic) {
        // Init drops the cell, so the same atoms are tessellated without periodic images; each
        // call selects A alone again.
        if (periodic) model.m_Cell.SetLengthAngles(10, 10, 10, 90, 90, 90);
        else model.m_Cell.Init();
        Select(model, {0});
        EXPECT_TRUE(TVoronoiNeighbours::ExpandSelection(model, false, Run()));
        return model.IsMultiSelect(1);
    };
    EXPECT_FALSE(expandFromA(false));
    EXPECT_TRUE(expandFromA(true));
    // Selected indices stay below the atom count, so periodic images are mapped back to their
    // atoms.
    for (const int i : model.m_iMultiSelect) EXPECT_LT(i, model.GetAtomCount());
}

TEST_F(VoronoiTest, AFlatStructureCannotBeTessellatedAndKeepsItsSelection)
{
    TModel model; // a planar ring: Qhull needs points spanning three dimensions
    for (int k = 0; k < 6; ++k)
        model.m_Atoms.Add(RAtom::Create("C", 1.4 * std::cos(k * M_PI / 3), 1.4 * std::sin(k * M_PI / 3), 0));
    Select(model, {0});
    ScopedRecording user;
    EXPECT_FALSE(TVoronoiNeighbours::ExpandSelection(model, false, Run()));
    // A failed tessellation leaves the selection as it was and shows one message naming
    // QhullError.
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), Indices{0});
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].text.find("QhullError"), std::string::npos) << user.messages[0].text;
}

// A stand-in interpreter: fails like a Python without the modules, or ends
// well without writing anything.
std::string FakePython(const TempDir& dir, const std::string& name, const std::string& body)
{
    // The script gets mode 0755 so that it can be executed as the interpreter.
    const std::string path = dir.File(name);
    WriteText(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

TEST(VoronoiFailure, AFailedScriptLeavesTheSelectionAsItWas)
{
    TempDir dir;
    struct Case {
        std::string python;
        std::string expected; // part of the message
    };
    // The scripts fail in different ways: an import error or a Qhull traceback on stderr with exit
    // status 1, a clean exit that writes nothing, or one line written to the third argument, which
    // the resulting voro.txt error shows to be the pairs file; the last entry names no file at
    // all. For the traceback, the message must hold the QhullError line right after failed:, with
    // a line starting See after it.
    const Case cases[] = {
        {FakePython(dir, "nomodule", "echo \"ModuleNotFoundError: No module named 'ase'\" >&2; exit 1"),
         "No module named 'ase'"},
        {FakePython(dir, "qhull",
                    "printf 'Traceback:\\n  File x\\nQhullError: QH6154 flat\\n\\nOptions:\\n  run-id 1\\n' >&2; exit 1"),
         "failed: QhullError: QH6154 flat\nSee "},
        {FakePython(dir, "silent", "exit 0"), "voro.txt was not written."},
        {FakePython(dir, "garbage", "echo 'one two' > \"$3\""), "voro.txt line 1: two point numbers expected."},
        {dir.File("no-such-python"), "no-such-python not found."},
    };
    TModel model;
    AddMethane(model, 0);
    for (const Case& c : cases) {
        // A result of an earlier run must not be taken for this one's.
        std::filesystem::create_directories(dir.File("work"));
        // These stale pairs would select atoms 1 and 2 if they were read.
        WriteText(dir.File("work/voro.txt"), "0 1\n0 2\n");
        model.ClearMultiSelect();
        model.SetMultiSelect(0, true);
        ScopedRecording user;
        EXPECT_FALSE(TVoronoiNeighbours::ExpandSelection(model, true, {c.python, dir.File("work"), 10000}));
        EXPECT_EQ(model.m_iMultiSelect.ToArray(), Indices{0});
        ASSERT_FALSE(user.messages.empty());
        EXPECT_NE(user.messages.back().text.find(c.expected), std::string::npos) << user.messages.back().text;
        // rfind from position 0 checks that the message starts with ERROR:.
        EXPECT_EQ(user.messages.back().text.rfind("ERROR: ", 0), 0u);
    }
}

TEST(VoronoiFailure, NothingSelectedIsRefusedBeforeAnythingRuns)
{
    TempDir dir;
    TModel model;
    AddMethane(model, 0);
    ScopedRecording user;
    EXPECT_FALSE(TVoronoiNeighbours::ExpandSelection(model, false, {"/usr/bin/python3", dir.File("work"), 1000}));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "No selection to be expanded");
    // The work folder is never created, so nothing was written or run.
    EXPECT_FALSE(std::filesystem::exists(dir.File("work")));
}

} // namespace
