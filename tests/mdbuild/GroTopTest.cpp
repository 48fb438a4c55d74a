// GROMACS topologies: the preprocessor's directives, the reader's field
// rules, the writer, the accessors, and real topologies against ParmEd and
// grompp.
#include "mdbuild/GroTop.h"
#include "mdbuild/GroTopPreprocess.h"
#include "jobs/LinuxEnv.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Text of the latest recorded message, or empty if none was shown; used both in assertions and as
// failure detail.
std::string LastError(const ScopedRecording& rec) { return rec.messages.empty() ? "" : rec.messages.back().text; }

// Writes text to in.top in dir and runs the preprocessor with no predefined names. ok receives the
// result, and the kept lines are returned.
std::vector<std::string> Preprocess(const TempDir& dir, const std::string& text, ScopedRecording& rec,
                                    bool& ok)
{
    WriteText(dir.File("in.top"), text);
    std::vector<std::string> lines;
    ok = TGroTopPreprocessor::Process(dir.File("in.top"), {}, lines);
    (void)rec;
    return lines;
}

TEST(GroTopPreprocessTest, DirectivesTable)
{
    // One row per directive rule: either the lines kept or the leading text of the expected error.
    struct RCase {
        const char* what;
        const char* text;
        std::vector<std::string> lines; // when it succeeds
        const char* error;              // empty: succeeds
    };
    // In the nesting row A is defined and B is not, so only the #else line inside #ifdef A
    // survives and #ifndef A drops z. In the substitution row gb_1 is replaced by its value as a
    // whole word only: gb_10 stays as written, and a mention after ';' disappears with the
    // comment.
    const RCase cases[] = {
        {"nested conditions keep a line only when all hold",
         "#define A\n#ifdef A\n#ifdef B\nx\n#else\ny\n#endif\n#endif\n#ifndef A\nz\n#endif\n", {"y"}, ""},
        {"#else without #ifdef", "a\n#else\nb\n", {}, "ERROR: invalid #else section."},
        {"#endif without #ifdef", "#endif\n", {}, "ERROR: invalid #else section."},
        {"#ifdef left open", "#ifdef A\nx\n", {}, "ERROR: #ifdef or #ifndef without #endif"},
        {"#ifdef needs one name", "#ifdef\n#endif\n", {}, "ERROR: invalid #ifdef format. #ifdef"},
        {"#undef needs one name", "#undef A B\n", {}, "ERROR: invalid #undef format. #undef A B"},
        {"#define needs a name", "#define\n", {}, "ERROR: invalid #define format. #define"},
        {"whole words take the value; longer names and comments do not",
         "#define gb_1 0.1 1.57e+07 ; bond\n1 2 2 gb_1\n1 2 2 gb_10 ; gb_1\n", {"1 2 2 0.1 1.57e+07", "1 2 2 gb_10"},
         ""},
        {"#undef removes a name", "#define A 1\n#undef A\nA\n", {"A"}, ""},
        {"a skipped block defines nothing and includes nothing",
         "#ifdef POSRES\n#define X 5\n#include \"missing.itp\"\n#endif\nX\n", {"X"}, ""},
        {"tabs become blanks and blanks collapse", "\t1\t  2 ;c\n", {"1 2"}, ""},
        {"the force-field marker stays as it is", "; Force field selected on Zelvane: oplsaa\n",
         {"; Force field selected on Zelvane: oplsaa"}, ""},
        {"missing include", "#include \"nowhere.itp\"\n", {},
         "ERROR: File specified in #include macro was not found. (nowhere.itp)"},
        {"include without quotes", "#include <a.itp>\n", {}, "ERROR: Invalid #include line. (#include <a.itp>)"},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScopedRecording rec;
        bool ok = false;
        const std::vector<std::string> lines = Preprocess(dir, c.text, rec, ok);
        // Only the start of the message is compared, so an error may carry more detail after it.
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(LastError(rec).substr(0, std::string(c.error).size()), c.error);
        } else {
            EXPECT_TRUE(ok) << LastError(rec);
            EXPECT_EQ(lines, c.lines);
        }
    }
}

TEST(GroTopPreprocessTest, IncludesBesideTheFileAndCyclesAreErrors)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "sub");
    WriteText(dir.File("sub/inner.itp"), "inner\n");
    WriteText(dir.File("outer.itp"), "#include \"sub/inner.itp\"\nouter\n");
    // An include resolves relative to the including file: outer.itp's "sub/inner.itp" is found
    // beside outer.itp, and the lines come out in include order.
    WriteText(dir.File("top.top"), "#include \"outer.itp\"\nlast\n");
    std::vector<std::string> lines;
    ScopedRecording rec;
    ASSERT_TRUE(TGroTopPreprocessor::Process(dir.File("top.top"), {}, lines)) << LastError(rec);
    EXPECT_EQ(lines, (std::vector<std::string>{"inner", "outer", "last"}));

    // A file that includes itself through another one fails instead of hanging.
    WriteText(dir.File("a.itp"), "#include \"b.itp\"\n");
    // b.itp reaches a.itp by way of sub/.., a different spelling of the same path, and the run
    // must still fail with an "includes itself" message.
    WriteText(dir.File("b.itp"), "#include \"sub/../a.itp\"\n");
    EXPECT_FALSE(TGroTopPreprocessor::Process(dir.File("a.itp"), {}, lines));
    EXPECT_NE(LastError(rec).find("includes itself"), std::string::npos) << LastError(rec);

    // The same file twice in a row is no cycle.
    WriteText(dir.File("twice.top"), "#include \"sub/inner.itp\"\n#include \"sub/inner.itp\"\n");
    // Two includes of one file in sequence give its lines twice, because the file is not inside
    // its own include chain.
    ASSERT_TRUE(TGroTopPreprocessor::Process(dir.File("twice.top"), {}, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"inner", "inner"}));

    // Predefined names count as defined.
    WriteText(dir.File("pre.top"), "#ifdef FLEXIBLE\nflex\n#else\nrigid\n#endif\n");
    // The second argument lists names that count as defined before reading starts.
    ASSERT_TRUE(TGroTopPreprocessor::Process(dir.File("pre.top"), {"FLEXIBLE"}, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"flex"}));
}

// Holds what the reader test checks: a repeated atom type, an oxygen row with no mass column, a
// molecule type with no atoms, and a molecule count that is not a number.
constexpr const char* kSmallTop = R"(; Force field selected on Zelvane: oplsaa
[ defaults ]
1 2 yes 0.5 0.8333
[ atomtypes ]
OW 8 15.9994 0.0 A 0.3166 0.65
HW 1 1.008 0.0 A 0.0 0.0
OW 8 16.0 0.0 A 0.3200 0.70   ; replaces the first
[ moleculetype ]
SOL 2
[ atoms ]
1 OW 1 SOL OW 1 -0.8476
2 HW 1 SOL HW1 1 0.4238 1.008
3 HW 1 SOL HW2 1 0.4238 1.008
[ settles ]
1 1 0.1 0.16330
[ exclusions ]
1 2 3
[ moleculetype ]
NA 1
[ atoms ]
1 Na 1 NA NA 1 1.0 22.99
[ moleculetype ]
EMPTY 1
[ system ]
test
[ molecules ]
SOL 2
NA 1
EMPTY many
)";

TEST(GroTopTest, ReadsSectionsByTheirRules)
{
    TempDir dir;
    WriteText(dir.File("small.top"), kSmallTop);
    ScopedRecording rec;
    TGroTop top(dir.File("small.top"));
    ASSERT_TRUE(top.Loaded) << LastError(rec);
    EXPECT_EQ(top.ForceFieldName, "oplsaa");
    EXPECT_EQ(top.Defaults, "1 2 yes 0.5 0.8333");
    // The later OW row replaces the earlier one in place, so OW stays first but carries the new
    // mass, sigma and epsilon.
    EXPECT_EQ(top.AtomtypeLines, (std::vector<std::string>{"OW 8 16.0 0.0 A 0.3200 0.70", "HW 1 1.008 0.0 A 0.0 0.0"}));
    ASSERT_EQ(top.GetNumSpeciesDefined(), 3);
    EXPECT_EQ(top.Moleculetypes[0].Settles, (std::vector<std::string>{"1 1 0.1 0.16330"}));
    // Three molecules rows are used: SOL, NA and EMPTY.
    ASSERT_EQ(top.GetNumSpeciesUsed(), 3);
    EXPECT_EQ(top.MoleculeCountsUsed[2], 999); // "many" is not a count

    // Global atoms run over the molecules rows: SOL, SOL, NA.
    EXPECT_EQ(top.GetNumAtomUsedTotal(), 7);
    EXPECT_EQ(top.IdxAtomGlobalToMoleName(5), "SOL");
    EXPECT_EQ(top.IdxAtomGlobalToAtomName(4), "HW1");
    EXPECT_EQ(top.IdxAtomGlobalToAtomType(6), "Na");
    EXPECT_DOUBLE_EQ(top.IdxAtomGlobalToCharge(3), -0.8476);
    EXPECT_EQ(top.IdxAtomGlobalToMoleName(7), "");
    // The two waters are neutral (-0.8476 + 2 × 0.4238 = 0), so only the sodium's 1.0 remains.
    EXPECT_NEAR(top.GetTotalChargeUsed(), 1.0, 1e-9);
    // Type index 0 is OW, with the replacing row's sigma and epsilon.
    EXPECT_DOUBLE_EQ(top.IdxAtomTypeToSig(0), 0.32);
    EXPECT_DOUBLE_EQ(top.IdxAtomTypeToEps(0), 0.70);
    // The oxygen has no mass column: its type's mass.
    EXPECT_EQ(top.GetMassList(), (std::vector<double>{16.0, 1.008, 1.008, 16.0, 1.008, 1.008, 22.99}));
    EXPECT_EQ(top.GetListCharge().size(), 7u);
}

TEST(GroTopTest, WrongFieldCountsStopTheReading)
{
    struct RCase {
        const char* text;
        const char* message;
    };
    // Each row is refused, the reading stops, and the message names the section, the row and the
    // file.
    const RCase cases[] = {
        {"[ molecules ]\nSOL 1 2\n", "ERROR: wrong format [molecules](SOL 1 2) in "},
        {"[ atomtypes ]\nOW 8 16 0 A\n", "ERROR: wrong format [atomtypes](OW 8 16 0 A) in "},
        {"[ moleculetype ]\nA 1\n[ settles ]\n1 1 0.1\n", "ERROR: wrong format [settles](1 1 0.1) in "},
        {"[ atoms ]\n1 C 1 MOL C 1 0\n", "ERROR: wrong format [atoms](1 C 1 MOL C 1 0) in "},
        {"[ moleculetype ]\nA\n", "ERROR: wrong format [moleculetype](A) in "},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        WriteText(dir.File("bad.top"), c.text);
        ScopedRecording rec;
        TGroTop top;
        EXPECT_FALSE(top.ReadTop(dir.File("bad.top")));
        EXPECT_FALSE(top.Loaded);
        // The message ends with the file path, so the path is appended for each case.
        EXPECT_EQ(LastError(rec), c.message + dir.File("bad.top"));
    }
    ScopedRecording rec;
    TGroTop top;
    // A missing file gives its own message, separate from the format errors.
    EXPECT_FALSE(top.ReadTop("/nonexistent/x.top"));
    EXPECT_EQ(LastError(rec), "ERROR: Topology file /nonexistent/x.top was not found.");
}

TEST(GroTopTest, WritesWhatItReadsAndOmitsEmptySections)
{
    TempDir dir;
    WriteText(dir.File("small.top"), kSmallTop);
    TGroTop top(dir.File("small.top"));
    ASSERT_TRUE(top.Loaded);
    const std::string text = top.GetTopText();
    // The empty molecule type keeps only its [ moleculetype ] block; no empty type sections.
    EXPECT_NE(text.find("[ moleculetype ]\n;name            nrexcl\nEMPTY 1\n\n[ system ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[ bondtypes ]"), std::string::npos);
    EXPECT_NE(text.find("[ exclusions ]\n1 2 3\n"), std::string::npos);
    // The written text carries a generator line with a version.
    EXPECT_NE(text.find("generated by Zelvane V"), std::string::npos);
    // The count "many", read as 999, is written back as 999.
    EXPECT_TRUE(text.ends_with("[ molecules ]\nSOL 2\nNA 1\nEMPTY 999\n")) << text;

    // Writing and then reading again yields the same text, so a read followed by a write is
    // stable.
    ASSERT_TRUE(top.WriteTop(dir.File("again.top")));
    TGroTop again(dir.File("again.top"));
    ASSERT_TRUE(again.Loaded);
    EXPECT_EQ(again.GetTopText(), text);
}

TEST(GroTopTest, ForceFieldDefaults)
{
    const std::pair<const char*, const char*> cases[] = {{"dreiding", "1 2 yes 1 1"},
                                                         {"uff", "1 3 yes 1 1"},
                                                         {"amber03", "1 2 yes 0.5 0.8333"},
                                                         {"oplsaa", "1 3 yes 0.5 0.5"},
                                                         {"gromos54a7", ""}};
    // Each force-field family maps to its [ defaults ] line, and gromos54a7 yields an empty line.
    for (const auto& [ff, line] : cases) EXPECT_EQ(TGroTop::GetStrDefaults(ff), line) << ff;
}

// ---- real topologies ----

bool HaveGromacsData() { return !TGroTopPreprocessor::GetGmxDataDir().empty(); }

// Runs cmd through bash with both output streams redirected to a file, passing a 300000 timeout
// argument, and returns the file's text; exitCode receives the exit status.
std::string RunCapture(const std::string& cmd, int& exitCode)
{
    // A folder of its own: tests of this file run side by side.
    const TempDir dir;
    const std::string out = dir.File("output.txt");
    TLinuxEnv::ExecBash(cmd + " > " + TLinuxEnv::ShellQuote(out) + " 2>&1", true, 300000, exitCode);
    return ReadText(out);
}

// A real topology together with what it must read as: molecule rows in order, total atoms, net
// charge, and optional coordinates.
struct RFixtureTop {
    const char* file;
    std::vector<std::pair<std::string, int>> molecules;
    long long atoms;
    double charge;
    const char* gro; // coordinates that go with it, or empty
};

// The alanine row has a solute and water in one topology, so rows over more than one molecule type
// are checked.
const RFixtureTop kFixtures[] = {
    {"top/spc216.top", {{"SOL", 216}}, 648, 0.0, "gro/spc216.gro"},
    {"top/lysozyme.top", {{"Protein_chain_B", 1}}, 156, 2.0, ""},
    {"top/alanine_vsite_solvated.top", {{"Alanine_dipeptide", 1}, {"SOL", 298}}, 923, 0.0,
     "gro/alanine_vsite_solvated.gro"},
};

TEST(GroTopTest, FixturesReadWithTheirMoleculesAtomsAndCharges)
{
    if (!HaveGromacsData()) GTEST_SKIP() << "no GROMACS data folder";
    for (const RFixtureTop& f : kFixtures) {
        SCOPED_TRACE(f.file);
        ScopedRecording rec;
        // Reading fails the test here, with the last message as detail, rather than being skipped.
        TGroTop top(FixturePath(f.file));
        ASSERT_TRUE(top.Loaded) << LastError(rec);
        std::vector<std::pair<std::string, int>> molecules;
        for (int i = 0; i < top.GetNumSpeciesUsed(); ++i)
            molecules.emplace_back(top.MoleculeNamesUsed[i], top.MoleculeCountsUsed[i]);
        EXPECT_EQ(molecules, f.molecules);
        EXPECT_EQ(top.GetNumAtomUsedTotal(), f.atoms);
        EXPECT_NEAR(top.GetTotalChargeUsed(), f.charge, 1e-4);
    }
}

// ParmEd reads the fixtures (through their includes) the same way.
TEST(GroTopTest, FixturesAgreeWithParmEd)
{
    if (!HaveGromacsData()) GTEST_SKIP() << "no GROMACS data folder";
    int code = 0;
    // The exit status of importing parmed decides whether ParmEd is present.
    RunCapture("/usr/bin/python3 -c 'import parmed'", code);
    if (code != 0) GTEST_SKIP() << "no ParmEd";
    const std::string script = std::string(ZELVANE_SOURCE_DIR) + "/tests/mdbuild/top_referee.py";
    // ParmEd does not read the virtual sites of the alanine dipeptide.
    for (const char* file : {"top/spc216.top", "top/lysozyme.top"}) {
        SCOPED_TRACE(file);
        TGroTop top(FixturePath(file));
        ASSERT_TRUE(top.Loaded);
        // The script gets the top folder of the GROMACS data and the fixture. It prints atoms,
        // then charge, then name and count pairs, and they are read back below in that order.
        const std::string out = RunCapture("/usr/bin/python3 " + TLinuxEnv::ShellQuote(script) + " " +
                                               TLinuxEnv::ShellQuote(TGroTopPreprocessor::GetGmxDataDir() + "/top") +
                                               " " + TLinuxEnv::ShellQuote(FixturePath(file)),
                                           code);
        ASSERT_EQ(code, 0) << out;
        std::istringstream in(out);
        long long atoms = 0;
        double charge = 0;
        in >> atoms >> charge;
        EXPECT_EQ(top.GetNumAtomUsedTotal(), atoms);
        EXPECT_NEAR(top.GetTotalChargeUsed(), charge, 1e-3);
        std::vector<std::pair<std::string, int>> expected, molecules;
        // Reads name and count pairs until the stream runs out.
        for (std::string name; in >> name;) {
            int count = 0;
            in >> count;
            expected.emplace_back(name, count);
        }
        for (int i = 0; i < top.GetNumSpeciesUsed(); ++i)
            molecules.emplace_back(top.MoleculeNamesUsed[i], top.MoleculeCountsUsed[i]);
        EXPECT_EQ(molecules, expected);
    }
}

// Zero steps of steepest descent with short cut-offs: just enough settings for grompp to check the
// topology against the coordinates.
const char* kMinimalMdp = "integrator = steep\nnsteps = 0\ncutoff-scheme = Verlet\nverlet-buffer-tolerance = -1\nrlist = 0.7\n"
                          "rcoulomb = 0.7\nrvdw = 0.7\n"
                          "coulombtype = PME\n";

// The written topology is self-contained and grompp takes it with the coordinates.
TEST(GroTopTest, WrittenTopologiesPassGrompp)
{
    if (!HaveGromacsData() || TLinuxEnv::Which("gmx").empty()) GTEST_SKIP() << "no GROMACS";
    for (const RFixtureTop& f : kFixtures) {
        // A fixture without coordinates cannot be given to grompp.
        if (!*f.gro) continue;
        SCOPED_TRACE(f.file);
        TempDir dir;
        TGroTop top(FixturePath(f.file));
        ASSERT_TRUE(top.Loaded);
        ASSERT_TRUE(top.WriteTop(dir.File("out.top")));
        // Includes are expanded into the written file, so it stands on its own outside the data
        // folder.
        EXPECT_EQ(ReadText(dir.File("out.top")).find("#include"), std::string::npos);
        WriteText(dir.File("min.mdp"), kMinimalMdp);
        int code = 0;
        // GMX_MAXBACKUP=-1 stops GROMACS from keeping backup copies of output files that already
        // exist.
        const std::string out =
            RunCapture("cd " + TLinuxEnv::ShellQuote(dir.Path().string()) + " && GMX_MAXBACKUP=-1 gmx grompp -f min.mdp -c " +
                           TLinuxEnv::ShellQuote(FixturePath(f.gro)) + " -p out.top -o out.tpr",
                       code);
        EXPECT_EQ(code, 0) << out;
    }
}

TEST(GroTopTest, PrmtopThroughParmEdKeepsTheAtoms)
{
    if (!HaveGromacsData()) GTEST_SKIP() << "no GROMACS data folder";
    int code = 0;
    RunCapture("/usr/bin/python3 -c 'import parmed'", code);
    if (code != 0) GTEST_SKIP() << "no ParmEd";
    TempDir dir;
    ScopedRecording rec;
    TGroTop top(FixturePath("top/lysozyme.top"));
    ASSERT_TRUE(top.Loaded);
    // The name contains a blank and an apostrophe, so the command below relies on its quoting.
    const std::string prmtop = dir.File("lyso it's.prmtop");
    ASSERT_TRUE(top.WritePrmtop(prmtop)) << LastError(rec);
    const std::string out =
        RunCapture("/usr/bin/python3 -c 'import sys, parmed; s = parmed.load_file(sys.argv[1]); "
                   "print(len(s.atoms), round(sum(a.charge for a in s.atoms), 3))' " + TLinuxEnv::ShellQuote(prmtop),
                   code);
    ASSERT_EQ(code, 0) << out;
    // Matches the lysozyme row of the fixture table: 156 atoms and charge 2.0.
    EXPECT_EQ(out, "156 2.0\n");

    TGroTop notLoaded;
    // A topology that was never read has nothing to write, and the call refuses.
    EXPECT_FALSE(notLoaded.WritePrmtop(dir.File("none.prmtop")));
}

} // namespace
