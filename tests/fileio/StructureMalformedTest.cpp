// Broken MOL, SD, MOL2 and PDB files through the open dispatcher: one clear
// message, no crash, the current structure as it was.
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const std::string kMolHeader = "title\n  prog\n\n";
const std::string kMol2 = "@<TRIPOS>MOLECULE\nm\n2 1\nSMALL\nNO_CHARGES\n@<TRIPOS>ATOM\n"
                          "1 C1 0 0 0 C.3 1 UNK 0\n2 C2 1.5 0 0 C.3 1 UNK 0\n";

std::string Garbage(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

TMainModel Current()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("Fe", 1, 2, 3));
    model.SetFilePath("/somewhere/current.zvm");
    return model;
}

TEST(StructureMalformed, OneMessageAndTheStructureStays)
{
    struct Case {
        const char* name;
        std::string content;
        std::string message; // a part of the one message shown
    };
    const Case cases[] = {
        {"short.mol", "title\n\n", "fewer than four lines"},
        {"counts.mol", kMolHeader + "  x  0\n", "'x' is not a valid integer value"},
        {"truncated.mol", kMolHeader + "  3  0\n    0.0000    0.0000    0.0000 C   0\n", "The record ends before"},
        {"number.mol", kMolHeader + "  1  0\n    0.0000    1.2.30    0.0000 C   0\n",
         "'1.2.30' is not a valid floating"},
        {"bond.mol", kMolHeader + "  1  1\n    0.0000    0.0000    0.0000 C   0\n  1  2  1\n",
         "Atom number 2 out of range"},
        {"v3000.mol", kMolHeader + "  0  0  0  0  0  0  0  0  0  0999 V3000\nM  V30 COUNTS 1 0\nM  V30 BEGIN ATOM\n",
         "Invalid Atom Line."},
        {"second.sdf",
         kMolHeader + "  1  0\n    0.0000    0.0000    0.0000 C   0\nM  END\n$$$$\n" + kMolHeader + "  y  0\n",
         "'y' is not a valid integer value"},
        {"nobond.mol2", kMol2, "@<TRIPOS>BOND line not found."},
        {"count.mol2", kMol2 + "@<TRIPOS>BOND\n", "@<TRIPOS>BOND holds 0 bonds, 1 announced."},
        {"atom.mol2", kMol2.substr(0, kMol2.find("2 C2")) + "2 C2 1.5\n@<TRIPOS>BOND\n1 1 2 1\n",
         "Invalid line in @<TRIPOS>ATOM"},
        {"unknown.pdb", "HETATM    1 QX   QQQ     1       0.000   0.000   0.000\n", "Unknown atom QX"},
        {"number.pdb", "HETATM    1  C   MOL     1       0.0x0   0.000   0.000\n", "'0.0x0' is not a valid floating"},
        {"empty.pdb", "REMARK nothing here\n", "Coordinates not found."},
        {"garbage.mol", Garbage(3000, 1), ""},
        {"garbage.sdf", Garbage(3000, 2), ""},
        {"garbage.mol2", "@<TRIPOS>MOLECULE\n" + Garbage(3000, 3), ""},
        {"garbage.pdb", "ATOM  " + Garbage(3000, 4), ""},
    };
    ScopedUserHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = home.Write(c.name, c.content);
        TMainModel model = Current();
        ScopedRecording rec;
        EXPECT_FALSE(OpenFile(file, model));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].type, EMsgType::Error);
        EXPECT_NE(rec.messages[0].text.find(c.message), std::string::npos) << rec.messages[0].text;
        ASSERT_EQ(model.GetAtomCount(), 1);
        EXPECT_EQ(model.m_Atoms[0].GetElement(), "Fe");
        EXPECT_EQ(model.GetFilePath(), "/somewhere/current.zvm");
    }
}

// Reading a large file reports its progress, ending at the whole file.
class ProgressRecording : public ScopedRecording {
public:
    std::vector<std::pair<long long, long long>> progress;
    void ReportProgress(long long done, long long total, const std::string&) override
    {
        progress.emplace_back(done, total);
    }
};

TEST(StructureMalformed, LargeFilesReportProgress)
{
    const std::string file = FixturePath("large/adk_oplsaa_47681atoms.pdb");
    ScopedUserHome home;
    TMainModel model;
    ProgressRecording rec;
    ASSERT_TRUE(OpenFile(file, model));
    EXPECT_EQ(model.GetAtomCount(), 47681);
    ASSERT_GE(rec.progress.size(), 2u);
    EXPECT_EQ(rec.progress.back().first, rec.progress.back().second);
    EXPECT_TRUE(rec.messages.empty());
}

} // namespace
