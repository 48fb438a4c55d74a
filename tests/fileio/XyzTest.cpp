#include "fileio/Xyz.h"
#include "jobs/Env.h"
#include "support/ElementTable.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Unknown labels add dummy entries to the process-wide element table; the
// next tests expect the shipped table.
struct ScopedElementTable {
    ~ScopedElementTable() { LoadShippedElementTable(); }
};

struct RExpectedAtom {
    std::string element;
    RVector3 position;
};

void ExpectAtom(const TMainModel& model, int i, const RExpectedAtom& expected, const std::string& what)
{
    ASSERT_LT(i, model.GetAtomCount()) << what;
    EXPECT_EQ(model.m_Atoms[i].GetElement(), expected.element) << what << " atom " << i;
    EXPECT_TRUE(model.m_Atoms[i].GetPosition().IsSimilarTo(expected.position, 1e-12))
        << what << " atom " << i << ": " << model.m_Atoms[i].GetPosition().GetStr();
}

// ---- files written by other programs ----

struct RFixture {
    const char* file;
    int frames;
    int atoms;
    const char* title;
    RExpectedAtom first, last; // of the first frame
};

const RFixture kFixtures[] = {
    {"test3d.xyz", 1, 25, "test3d.gpr\tEnergy:       0.0000000",
     {"C", {1.50319, -0.12273, 1.06754}}, {"H", {-1.68235, 0.78004, -2.11071}}},
    {"xtbopt.xyz", 1, 20, "energy: -26.438242468348 gnorm: 0.000596789979 xtb: 6.6.1 (8d0f1dd)",
     {"C", {0.23214923366237, -1.39278258168054, -0.00000000000218}},
     {"H", {-1.41113387618862, -3.65666064903446, -0.00000000000036}}},
    {"orca_mep_trj.xyz", 10, 14, "Coordinates from ORCA-job example_MEP E -344.387777144914",
     {"H", {2.085716, -0.996734, 0.422314}}, {"H", {0.266559, 1.748906, -0.120437}}},
    {"2r9r-1b_10frames.xyz", 10, 1284, "frame 0", {"H", {0.931, 17.318, 16.423}}, {"H", {7.914, 8.521, -30.482}}},
    {"xtbopt_trajectory.log", 6, 20, "energy: -26.425939359008 gnorm: 0.088050967149 xtb: 6.6.1 (8d0f1dd)",
     {"C", {0.27867948, -1.36683162, 0.0}}, {"H", {-1.43338788, -3.55272039, 0.0}}},
};

TEST(XyzFixtures, FirstFrameAndFrameCount)
{
    for (const RFixture& f : kFixtures) {
        const std::string path = FixturePath(std::string("xyz/") + f.file);
        EXPECT_EQ(TXYZ::CountXYZModel(path), f.frames) << f.file;
        TMainModel model;
        ASSERT_TRUE(TXYZ::ReadXYZ(path, model)) << f.file;
        EXPECT_EQ(model.GetAtomCount(), f.atoms) << f.file;
        EXPECT_EQ(model.m_sample, f.title) << f.file;
        EXPECT_FALSE(model.m_Cell.m_bExist) << f.file;
        EXPECT_FALSE(model.m_bPDB) << f.file;
        ExpectAtom(model, 0, f.first, f.file);
        ExpectAtom(model, f.atoms - 1, f.last, f.file);
    }
}

TEST(XyzFixtures, EveryFrameBecomesAModel)
{
    TGroup<TMainModel> models;
    RXyzAnimation animation;
    const std::string path = FixturePath("xyz/orca_mep_trj.xyz");
    ASSERT_TRUE(TXYZ::ImportAnim(path, models, animation));
    ASSERT_EQ(models.GetCount(), 10);
    EXPECT_TRUE(animation.m_bLoaded);
    EXPECT_EQ(animation.m_sourceKind, "XYZ");
    EXPECT_EQ(animation.m_iCurrentFrame, -1);
    ASSERT_EQ(animation.m_labels.size(), 10u);
    EXPECT_EQ(animation.m_labels[0], "1 Coordinates from ORCA-job example_MEP E -344.387777144914");
    EXPECT_EQ(animation.m_labels[9], "10 Coordinates from ORCA-job example_MEP E -344.378604518079");
    const TMainModel& last = models[9];
    EXPECT_EQ(last.GetFilePath(), path);
    EXPECT_TRUE(last.HasCompleteZMatrix());
    EXPECT_GT(last.GetBondCount(), 0);
    ExpectAtom(last, 0, {"H", {2.631472, -0.827005, -0.559094}}, "last frame");
    ExpectAtom(last, 13, {"H", {-0.550535, 1.399230, 0.575569}}, "last frame");

    // Above the Z-matrix size limit the frames come without one.
    TGroup<TMainModel> large;
    ASSERT_TRUE(TXYZ::ImportAnim(FixturePath("xyz/2r9r-1b_10frames.xyz"), large, animation));
    ASSERT_EQ(large.GetCount(), 10);
    EXPECT_EQ(animation.m_labels[9], "10 frame 900");
    EXPECT_TRUE(large[9].m_ZMatrix.Empty());
    ExpectAtom(large[9], 1283, {"H", {8.518, 8.802, -30.798}}, "frame 10");
}

// ---- the four layouts ----

struct RDialectCase {
    const char* name;
    const char* text;
    std::vector<RExpectedAtom> atoms;
    const char* title; // "keep": the model's title is not touched
    int frames = 1;
};

TEST(XyzDialects, ReadAtomsAndTitle)
{
    const double bohr = 0.529177210903;
    const RDialectCase cases[] = {
        {"count and title", "2\n  water pair  \nO 0 0 0\nH 0.96 -1.5 2.25\n",
         {{"O", {0, 0, 0}}, {"H", {0.96, -1.5, 2.25}}}, "water pair"},
        {"CR LF, tabs, Fortran exponents", "2\r\nt\r\nC\t1.0d0\t-2.5D-1\t0\r\nh 1,2,3\r\n",
         {{"C", {1.0, -0.25, 0}}, {"H", {1, 2, 3}}}, "t"},
        {"numbered atoms, no title", "2\n1 C 0.0 0.0 0.0\n2 H 1.0 0.0 0.0\n",
         {{"C", {0, 0, 0}}, {"H", {1, 0, 0}}}, "keep"},
        {"lines past the first frame ignored", "1\na\nN 1 2 3\n1\nb\nO 4 5 6\n", {{"N", {1, 2, 3}}}, "a", 2},
        {"atomic numbers and unknown labels", "2\nz\n6 0 0 0\nQq 1 1 1\n", {{"C", {0, 0, 0}}, {"Qq", {1, 1, 1}}}, "z"},
        {"legacy with heading, comment and serials",
         "My molecule\nC 0.0 0.0 0.0\n# a comment\n7 H 1.0 0.0 0.0\n\nO 9 9 9\n",
         {{"C", {0, 0, 0}}, {"H", {1, 0, 0}}}, "keep"},
        {"legacy starting with an atom", "  Cl -1.5 0 0\nNa 1.5 0 0\n", {{"Cl", {-1.5, 0, 0}}, {"Na", {1.5, 0, 0}}},
         "keep"},
        {"$coord in bohr", "$coord\n 0.0 0.0 0.0 c\n 1.0 -2.0 0.5 h f\n$end\n 5 5 5 o\n",
         {{"C", {0, 0, 0}}, {"H", {bohr, -2 * bohr, 0.5 * bohr}}}, "keep"},
    };
    const ScopedElementTable restore;
    for (const RDialectCase& c : cases) {
        TempDir dir;
        WriteText(dir.File("a.xyz"), c.text);
        TMainModel model;
        model.m_sample = "keep";
        ASSERT_TRUE(TXYZ::ReadXYZ(dir.File("a.xyz"), model)) << c.name;
        ASSERT_EQ(model.GetAtomCount(), static_cast<int>(c.atoms.size())) << c.name;
        for (size_t i = 0; i < c.atoms.size(); ++i) ExpectAtom(model, static_cast<int>(i), c.atoms[i], c.name);
        EXPECT_EQ(model.m_sample, c.title) << c.name;
        EXPECT_EQ(TXYZ::CountXYZModel(dir.File("a.xyz")), c.frames) << c.name;
    }
}

TEST(XyzDialects, ResidueNumbersOnEveryLineMakeAPdbModel)
{
    struct Case {
        const char* text;
        bool pdb;
        std::vector<int> residues;
    };
    const Case cases[] = {
        {"2\nt\nC 0 0 0 7\nH 1 0 0 8\n", true, {7, 8}},
        {"C 0 0 0 3\nH 1 0 0 4\n", true, {3, 4}},
        {"$coord\n0 0 0 c 5\n$end\n", true, {5}},
        {"2\nt\nC 0 0 0 7\nH 1 0 0\n", false, {7, 1}},
        {"2\nt\nC 0 0 0 7 extra\nH 1 0 0 x\n", false, {1, 1}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("a.xyz"), c.text);
        TMainModel model;
        model.m_bPDB = !c.pdb;
        ASSERT_TRUE(TXYZ::ReadXYZ(dir.File("a.xyz"), model)) << c.text;
        EXPECT_EQ(model.m_bPDB, c.pdb) << c.text;
        for (int i = 0; i < model.GetAtomCount(); ++i)
            EXPECT_EQ(model.m_Atoms[i].m_residueSeq, c.residues[static_cast<size_t>(i)]) << c.text;
    }
}

TEST(XyzDialects, LatticeLineGivesTheCell)
{
    struct Case {
        const char* second;
        bool cell;
    };
    const Case cases[] = {
        {"Lattice=\"10 0 0 0 10 0 0 0 10\"", true},
        {"Lattice=\" 10.0 0.0 0.0 0.0 10.0 0.0 0.0 0.0 10.0 \" Properties=species:S:1:pos:R:3 pbc=\"T T T\"", true},
        {"Cell_Vectors= 10 0 0 0 10 0 0 0 10 extra", true},
        {"Lattice=\"10 0 0 0 10 0 0 0\"", false}, // eight numbers: a title
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("a.xyz"), std::string("1\n") + c.second + "\nSi 1 2 3 0.5 0.5 0.5\n");
        TMainModel model;
        model.m_sample = "keep";
        model.m_Cell.m_origin = {1, 1, 1};
        ASSERT_TRUE(TXYZ::ReadXYZ(dir.File("a.xyz"), model)) << c.second;
        EXPECT_EQ(model.m_Cell.m_bExist, c.cell) << c.second;
        ExpectAtom(model, 0, {"Si", {1, 2, 3}}, c.second);
        if (!c.cell) {
            EXPECT_EQ(model.m_sample, c.second);
            continue;
        }
        EXPECT_EQ(model.m_sample, "keep") << c.second;
        EXPECT_EQ(model.m_Cell.m_origin, (RVector3{0, 0, 0})) << c.second;
        EXPECT_EQ(model.m_Cell.m_vector[0], (RVector3{10, 0, 0})) << c.second;
        EXPECT_EQ(model.m_Cell.m_vector[1], (RVector3{0, 10, 0})) << c.second;
        EXPECT_EQ(model.m_Cell.m_vector[2], (RVector3{0, 0, 10})) << c.second;
    }
}

// ---- frames ----

TEST(XyzFrames, SplitNeedsEveryLineInAFrame)
{
    struct Case {
        const char* text;
        int frames;
        const char* message; // part of the message, "" when none
    };
    const Case cases[] = {
        {"3\na\nO 0 0 0\nH 1 0 0\nH 0 1 0\n3\nb\nO 0 0 0\nH 1 0 0\nH 0 1 0\n", 2, ""},
        {"1\na\nHe 0 0 0\n\n\n1\n\nHe 1 0 0\n\n", 2, ""}, // blank lines and an empty title
        {"1\n1 He 0 0 0\n1\n2 He 1 0 0\n", 2, ""},
        {"1\na\nHe 0 0 0\nnext\nb\nHe 0 0 0\n", 0, "a.xyz:4: Failed to read num line (\"next\")"},
        {"1\na\nHe 0 0 0\n2\nb\nHe 0 0 0\n", 0, "a.xyz:4: Unexpected num line (2 atoms announced, 2 lines follow)"},
        {"", 0, "a.xyz:1: the file is empty"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("a.xyz"), c.text);
        ScopedRecording recorder;
        EXPECT_EQ(TXYZ::CountXYZModel(dir.File("a.xyz")), c.frames) << c.text;
        if (*c.message == '\0') {
            EXPECT_TRUE(recorder.messages.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(recorder.messages.size(), 1u) << c.text;
        EXPECT_NE(recorder.messages[0].text.find(c.message), std::string::npos) << recorder.messages[0].text;
        EXPECT_EQ(recorder.messages[0].type, EMsgType::Error);

        TGroup<TMainModel> models;
        RXyzAnimation animation;
        EXPECT_FALSE(TXYZ::ImportAnim(dir.File("a.xyz"), models, animation));
        EXPECT_TRUE(models.Empty());
        EXPECT_FALSE(animation.m_bLoaded);
    }
}

TEST(XyzFrames, ImportOneWantsExactlyOneFrame)
{
    TempDir dir;
    WriteText(dir.File("two.xyz"), "1\na\nHe 0 0 0\n1\nb\nHe 1 0 0\n");
    WriteText(dir.File("one.xyz"), "3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n");
    TMainModel model;
    {
        ScopedRecording recorder;
        EXPECT_FALSE(TXYZ::ImportOne(dir.File("two.xyz"), model));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text.rfind("ERROR: xyz file specified must contain only one frame", 0), 0u);
        EXPECT_EQ(model.GetAtomCount(), 0);
    }
    ASSERT_TRUE(TXYZ::ImportOne(dir.File("one.xyz"), model));
    EXPECT_EQ(model.GetAtomCount(), 3);
    EXPECT_EQ(model.m_sample, "water");
    EXPECT_EQ(model.GetBondCount(), 2);
    ASSERT_TRUE(model.HasCompleteZMatrix());
    EXPECT_NEAR(model.m_ZMatrix[2].GetGeod1(), model.GetAtomDistance(2, model.m_ZMatrix[2].GetNa()), 1e-12);
}

TEST(XyzFrames, FrameThatFailsImportsNothing)
{
    TempDir dir;
    WriteText(dir.File("a.xyz"), "1\na\nHe 0 0 0\n1\nb\nHe 1 x 0\n");
    TGroup<TMainModel> models;
    models.Add(TMainModel());
    RXyzAnimation animation;
    ScopedRecording recorder;
    EXPECT_FALSE(TXYZ::ImportAnim(dir.File("a.xyz"), models, animation));
    EXPECT_EQ(models.GetCount(), 1);
    EXPECT_FALSE(animation.m_bLoaded);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find("a.xyz:6: \"x\" is not a coordinate"), std::string::npos);
}

// ---- broken files ----

TEST(XyzMalformed, MessageNamesFileAndLineAndModelStaysAsItWas)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    static const char elfHeader[] = "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0 \x10\0\0";
    const Case cases[] = {
        {"too few atom lines", "3\nt\nC 0 0 0\nC 1 0 0\n", "bad.xyz:5: the file ends after 2 of 3 atoms"},
        {"empty atom line", "2\nt\nC 0 0 0\n\nC 1 0 0\n", "bad.xyz:4: empty line where atom 2 of 2 was expected"},
        {"bad number", "2\nt\nC 0 0 0\nC 1.5 oops 0\n", "bad.xyz:4: \"oops\" is not a coordinate"},
        {"not finite", "1\nt\nC nan 0 0\n", "bad.xyz:3: \"nan\" is not a coordinate"},
        {"missing coordinate", "1\nt\nC 0 0\n", "bad.xyz:3: expected an element and three coordinates"},
        {"no title line", "1\n", "bad.xyz:2: the title line is missing"},
        {"negative count", "-2\nt\n", "bad.xyz:1: the first line must be the number of atoms"},
        {"empty file", "", "bad.xyz:1: the file is empty"},
        {"legacy without atoms", "just a sentence\n", "bad.xyz:1: no atom lines found"},
        {"legacy bad number", "C 0 0 0\nH 1 0 0,5\nO 1e 0 0\n", "bad.xyz:3: \"1e\" is not a coordinate"},
        {"$coord without atoms", "$coord\n$end\n", "bad.xyz:2: the $coord block holds no atoms"},
        {"$coord short line", "$coord\n0 0 c\n", "bad.xyz:2: expected three coordinates and an element"},
        {"binary garbage", std::string(elfHeader, sizeof elfHeader - 1) +
                               "\n\x01\x02 \x03\x04 \xff\xfe \x80\x81\n",
         "bad.xyz:2: \"??\" is not a coordinate"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("bad.xyz");
        WriteText(path, c.text);
        for (const bool importOne : {false, true}) {
            TMainModel model;
            model.m_Atoms.Add(RAtom::Create("Fe", 1, 2, 3));
            model.m_sample = "before";
            const TMainModel before = model;
            ScopedRecording recorder;
            EXPECT_FALSE(importOne ? TXYZ::ImportOne(path, model) : TXYZ::ReadXYZ(path, model)) << c.name;
            EXPECT_EQ(model.GetAtomCount(), 1) << c.name;
            EXPECT_EQ(model.m_sample, "before") << c.name;
            EXPECT_FALSE(model.m_Cell.m_bExist) << c.name;
            ASSERT_EQ(recorder.messages.size(), 1u) << c.name;
            const std::string& text = recorder.messages[0].text;
            EXPECT_EQ(text.rfind("ERROR: " + path + ":", 0), 0u) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        }
    }
}

TEST(XyzMalformed, MissingFileIsReported)
{
    TMainModel model;
    ScopedRecording recorder;
    EXPECT_FALSE(TXYZ::ReadXYZ("/nonexistent/none.xyz", model));
    EXPECT_EQ(TXYZ::CountXYZModel("/nonexistent/none.xyz"), 0);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text, "ERROR: Cannot read /nonexistent/none.xyz");
}

// ---- writing ----

TMainModel WriterSample()
{
    TMainModel model;
    model.m_sample = "two\nlines";
    model.m_Atoms.Add(RAtom::Create("C", 1.5, -123.456789, 0.0));
    model.m_Atoms.Add(RAtom::Create("Cl", -12.345678, 1e-7, -4e-7));
    RAtom unknown;
    unknown.SetElement("Xyz", true);
    unknown.SetPosition({1234567890.25, 99999.9999999, -0.5});
    unknown.m_residueSeq = 12;
    model.m_Atoms.Add(unknown);
    return model;
}

TEST(XyzWriter, FixedColumns)
{
    const ScopedElementTable restore;
    const std::string atoms = "C  1.500000  -123.4567 0.000000 \n"
                              "Cl -12.34567 0.000000  0.000000 \n"
                              "Xy 1234567890.250000 100000.00 -0.500000\n";
    const std::string lattice =
        "Lattice=\" 10.0000   0.0000   0.0000  -5.0000   8.6603   0.0000   0.0000   0.0000 123.4568\"\n";
    struct Case {
        const char* name;
        const char* file;
        RXyzWriteOptions options;
        bool cell;
        std::string expected;
    };
    const Case cases[] = {
        {"title", "a.xyz", {false, true, false}, false, "3\ntwo lines\n" + atoms},
        {"lattice", "a.xyz", {false, true, false}, true, "3\n" + lattice + atoms},
        {"lattice off", "a.xyz", {false, false, false}, true, "3\ntwo lines\n" + atoms},
        {"legacy", "a.xyz", {true, true, false}, false, atoms},
        {"legacy never for .txy", "a.TXY", {true, true, false}, false, "3\ntwo lines\n" + atoms},
        {"residue numbers", "a.xyz", {true, true, true}, false,
         "C  1.500000  -123.4567 0.000000  1\nCl -12.34567 0.000000  0.000000  1\n"
         "Xy 1234567890.250000 100000.00 -0.500000 12\n"},
    };
    for (const Case& c : cases) {
        TMainModel model = WriterSample();
        if (c.cell) {
            model.m_Cell.m_bExist = true;
            model.m_Cell.m_vector = {RVector3{10, 0, 0}, RVector3{-5, 8.660254, 0}, RVector3{0, 0, 123.45678}};
        }
        TempDir dir;
        ASSERT_TRUE(TXYZ::SaveXYZ(dir.File(c.file), model, c.options)) << c.name;
        EXPECT_EQ(ReadText(dir.File(c.file)), c.expected) << c.name;
    }
}

TEST(XyzWriter, WrittenFileReadsBack)
{
    TMainModel model;
    model.m_sample = "round trip";
    model.m_Atoms.Add(RAtom::Create("O", 0.123456, -7.5, 3.25));
    model.m_Atoms.Add(RAtom::Create("H", 1.0, 2.0, -3.0));
    model.m_Atoms[1].m_residueSeq = 4;
    model.m_Atoms[0].m_residueSeq = 4;
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{5, 0, 0}, RVector3{0, 6, 0}, RVector3{0, 0, 7}};
    for (const RXyzWriteOptions& options :
         {RXyzWriteOptions{false, true, true}, RXyzWriteOptions{true, false, false}}) {
        TempDir dir;
        ASSERT_TRUE(TXYZ::SaveXYZ(dir.File("a.xyz"), model, options));
        TMainModel read;
        ASSERT_TRUE(TXYZ::ReadXYZ(dir.File("a.xyz"), read));
        ASSERT_EQ(read.GetAtomCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(read.m_Atoms[i].GetElement(), model.m_Atoms[i].GetElement());
            EXPECT_TRUE(read.m_Atoms[i].GetPosition().IsSimilarTo(model.m_Atoms[i].GetPosition(), 1e-12));
        }
        EXPECT_EQ(read.m_bPDB, options.m_bWriteResSeq);
        EXPECT_EQ(read.m_Cell.m_bExist, options.m_bWriteLattice);
    }
}

TEST(XyzWriter, FollowsThePreferences)
{
    REnvironmentSettings& env = TEnv::Settings().Values().m_environment;
    const REnvironmentSettings saved = env;
    env.m_useLegacyXyz = true;
    env.m_writeResSeqXyz = true;
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("N", 0, 0, 0));
    TempDir dir;
    const bool written = TXYZ::SaveXYZ(dir.File("a.xyz"), model);
    env = saved;
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadText(dir.File("a.xyz")), "N  0.000000  0.000000  0.000000  1\n");
}

TEST(XyzWriter, UnwritableFileIsReported)
{
    ScopedRecording recorder;
    EXPECT_FALSE(TXYZ::SaveXYZ("/nonexistent/a.xyz", TMainModel(), RXyzWriteOptions{}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "ERROR: Failed to write /nonexistent/a.xyz");
}

} // namespace
