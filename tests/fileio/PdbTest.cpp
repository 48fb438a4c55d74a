// PDB reading (elements, residues, cell, first model) and both writer modes.
#include "fileio/Pdb.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

// An ATOM/HETATM line; name is the raw four-column field, element the raw
// text from column 77 on.
std::string AtomLine(const char* record, int serial, const char* name, const char* residue, int seq, double x, double y,
                     double z, const char* element = "")
{
    // The fixed widths put the coordinates in columns 31-54 and start the element text at column
    // 77, so " FE" lands in columns 78-79.
    char buf[100];
    std::snprintf(buf, sizeof buf, "%-6s%5d %-4s %-3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00          %s", record, serial,
                  name, residue, seq, x, y, z, element);
    return buf;
}

// Each call gets its own temporary home. EXPECT rather than ASSERT lets the model be returned for
// the caller's checks even if the read fails.
TMainModel Read(const std::string& text)
{
    ScopedUserHome home;
    TMainModel model;
    EXPECT_TRUE(TPDB::ReadPDB(home.Write("in.pdb", text), model));
    return model;
}

TEST(PdbRead, ElementsFromColumnsAndNames)
{
    struct Case {
        std::string line;
        const char* element;
        int backbone;
    };
    const Case cases[] = {
        {AtomLine("ATOM", 1, " CA ", "ALA", 1, 0, 0, 0), "C", 2},         // amino-acid name: first letter
        {AtomLine("HETATM", 2, "CA  ", "CA", 2, 0, 0, 0, "CA"), "Ca", 9}, // element columns
        {AtomLine("HETATM", 3, "CA  ", "CA", 2, 0, 0, 0), "Ca", 9},       // ion name: two letters
        {AtomLine("ATOM", 4, "1HB ", "ALA", 1, 0, 0, 0), "H", 0},         // leading digit skipped
        {AtomLine("ATOM", 5, " N  ", "GLY", 1, 0, 0, 0, " N"), "N", 1},
        {AtomLine("ATOM", 6, "CE1 ", "HSD", 1, 0, 0, 0), "C", 9},           // histidine variant, not cerium
        {AtomLine("HETATM", 7, " C1 ", "LIG", 1, 0, 0, 0, "C1"), "C", 9},   // charge run into the symbol
        {AtomLine("HETATM", 8, "FE  ", "HEM", 1, 0, 0, 0, " FE"), "Fe", 9}, // symbol shifted to columns 78-79
        {AtomLine("ATOM", 9, " MW ", "SOL", 1, 0, 0, 0), "Lp", 9},          // water virtual site
        {AtomLine("ATOM", 10, " C  ", "CYX", 1, 0, 0, 0), "C", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case is a one-line file, so the element and backbone code come from that line
        // alone.
        const TMainModel model = Read(c.line + "\n");
        ASSERT_EQ(model.GetAtomCount(), 1);
        EXPECT_EQ(model.m_Atoms[0].GetElement(), c.element);
        EXPECT_EQ(model.m_Atoms[0].m_iBackBone, c.backbone);
        EXPECT_TRUE(model.m_bPDB);
    }
}

TEST(PdbRead, FirstModelResiduesTitleAndPosition)
{
    const std::string model1 = "MODEL        1\n" + AtomLine("ATOM", 1, " N  ", "GLY", 7, 1.5, -2.25, 3) + "\n" +
                               AtomLine("ATOM", 2, " CA ", "GLY", 7, 2, 0, 0) + "\nENDMDL\n";
    const std::string model2 = "MODEL        2\n" + AtomLine("ATOM", 1, " N  ", "GLY", 7, 9, 9, 9) + "\nENDMDL\n";
    ScopedUserHome home;
    const std::string file =
        home.Write("nmr.pdb", "COMPND    two models\nTITLE     later title\n" + model1 + model2 + "END\n");
    // Two MODEL blocks count as multiple frames; the one-block file below does not.
    EXPECT_TRUE(TPDB::HasMultipleFrames(file));
    TMainModel model;
    // Only the first model's two atoms are expected; the second model's atom at (9, 9, 9) is
    // skipped.
    ASSERT_TRUE(TPDB::ReadPDB(file, model));
    ASSERT_EQ(model.GetAtomCount(), 2);
    // The sample name comes from COMPND, not from the later TITLE line.
    EXPECT_EQ(model.m_sample, "two models");
    EXPECT_EQ(model.m_Atoms[0].GetPosition(), (RVector3{1.5, -2.25, 3}));
    EXPECT_EQ(model.m_Atoms[1].m_name, "CA");
    EXPECT_EQ(model.m_Atoms[1].m_residue, "GLY");
    EXPECT_EQ(model.m_Atoms[1].m_residueSeq, 7);
    EXPECT_EQ(model.m_Atoms[1].m_chain, "A");
    EXPECT_FALSE(TPDB::HasMultipleFrames(home.Write("one.pdb", model1)));
    // Without a COMPND record the sample name falls back to a fixed default.
    EXPECT_EQ(Read(AtomLine("HETATM", 1, " O  ", "HOH", 1, 0, 0, 0) + "\n").m_sample, "Zelvane");
}

TEST(PdbRead, Cells)
{
    const std::string atom = AtomLine("HETATM", 1, " O  ", "HOH", 1, 0, 0, 0) + "\n";
    // A 10 x 10 x 10 orthogonal cell gives a volume of 10 * 10 * 10 = 1000 and an origin at zero.
    const TMainModel cubic = Read("CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1           1\n" + atom);
    ASSERT_TRUE(cubic.m_Cell.m_bExist);
    EXPECT_TRUE(cubic.m_Cell.IsCubic());
    EXPECT_NEAR(cubic.GetVolume(), 1000, 1e-9);
    EXPECT_EQ(cubic.m_Cell.m_origin, RVector3{});
    // The unit cube is how PDB files say that there is no cell.
    EXPECT_FALSE(
        Read("CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1\n" + atom).m_Cell.m_bExist);
    // A zero-length edge is also read as no cell.
    EXPECT_FALSE(
        Read("CRYST1    0.000   10.000   10.000  90.00  90.00  90.00 P 1           1\n" + atom).m_Cell.m_bExist);
}

TEST(PdbRead, UnknownElementIsAnErrorAndChangesNothing)
{
    ScopedUserHome home;
    const std::string file = home.Write("bad.pdb", AtomLine("HETATM", 1, " C  ", "LIG", 1, 0, 0, 0) + "\n" +
                                                       AtomLine("HETATM", 2, "QX  ", "QQQ", 1, 0, 0, 0) + "\n");
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("He"));
    try {
        // The second line's name and residue give no known element, so the read must throw
        // RFormatError. ADD_FAILURE records the case where it returns instead.
        TPDB::ReadPDB(file, model);
        ADD_FAILURE() << "no error";
    } catch (const RFormatError& e) {
        EXPECT_STREQ(e.what(), "Unknown atom QX");
    }
    // The He atom alone remains, so the valid first line was not merged before the error.
    ASSERT_EQ(model.GetAtomCount(), 1);
}

TMainModel Methanol()
{
    TMainModel model;
    model.m_sample = "methanol";
    model.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    // The dummy at index 1 is bonded to atom 0, which tests that bonds to unwritten atoms are
    // dropped.
    model.m_Atoms.Add(RAtom::Create("X", 5, 5, 5)); // dummy: not written
    model.m_Atoms.Add(RAtom::Create("O", 1.43, 0, 0));
    model.m_Atoms.Add(RAtom::Create("H", 1.75, 0.9, -1000.5));
    model.m_Bonds.Add(RBond::Create(0, 2, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(2, 3, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    return model;
}

// Without residues every atom is a hetero atom of "MOL"; CONECT records use
// the serials as written, which skip the dummy atoms. A coordinate too wide
// for its column loses a decimal, not its sign.
TEST(PdbWrite, PlainModeNumbersConectByWrittenSerials)
{
    // Serials count written atoms only: C is 1, O is 2 and H is 3. Bond 0-2 becomes CONECT 1 2,
    // and bond 0-1 to the dummy disappears. -1000.500 needs nine characters, so the eight-column
    // field holds -1000.50.
    EXPECT_EQ(TPDB::GetPDBString(Methanol()),
              LeftJustifyCut("COMPND    methanol", 80) + "\n" +
                  "HETATM    1  C   MOL     1       0.000   0.000   0.000                       C\n"
                  "HETATM    2  O   MOL     1       1.430   0.000   0.000                       O\n"
                  "HETATM    3  H   MOL     1       1.750   0.900-1000.50                       H\n"
                  "CONECT    1    2\n"
                  "CONECT    2    1    3\n"
                  "CONECT    3    2\n"
                  "END\n");
}

TEST(PdbWrite, ResidueModeEndsTheModelWithoutConect)
{
    TMainModel model = Methanol();
    model.m_bPDB = true;
    const char* names[] = {"CA", "", "1HB", "HB12"};
    for (int i = 0; i < 4; ++i) {
        model.m_Atoms[i].m_name = names[i];
        model.m_Atoms[i].m_residue = i == 0 ? "ALA" : "";
        model.m_Atoms[i].m_residueSeq = 12345;
        model.m_Atoms[i].m_chain = "B";
    }
    const std::string text = TPDB::GetPDBString(model);
    // substr(81) skips the 80-column COMPND line and its newline. In this mode the dummy is
    // written as a TER record with serial 2, an empty residue becomes MOL, and sequence 12345
    // shows as its last four digits, 2345.
    EXPECT_EQ(text.substr(81), "ATOM      1  CA  ALA B2345       0.000   0.000   0.000                       C\n"
                               "TER       2  X   MOL B2345       5.000   5.000   5.000                       X\n"
                               "HETATM    3 1HB  MOL B2345       1.430   0.000   0.000                       O\n"
                               "HETATM    4 HB12 MOL B2345       1.750   0.900-1000.50                       H\n"
                               "ENDMDL\nEND\n");
}

TEST(PdbWrite, CellAndTitleFromKeywordLines)
{
    TMainModel model = Methanol();
    model.m_Cell.SetLengthAngles(10, 11, 12, 90, 100, 90);
    model.m_Cell.m_origin = {1, -2, 0.5};
    model.m_Cell.m_boundary = {BOUNDARY_PERIODIC, BOUNDARY_FIXED, BOUNDARY_NONE};
    model.m_strList1 = {"water", "  prog", "from the header", "%ZV_COORD%"};
    const std::string text = TPDB::GetPDBString(model);
    // The title is expected from the third m_strList1 entry rather than from m_sample, which is
    // "methanol".
    EXPECT_TRUE(text.starts_with("COMPND    from the header   "));
    EXPECT_NE(text.find("CRYST1   10.000   11.000   12.000  90.00 100.00  90.00 P 1           1\n"), std::string::npos);
    ScopedUserHome home;
    TMainModel read;
    ASSERT_TRUE(TPDB::ReadPDB(home.Write("cell.pdb", text), read));
    // Reading the written text back must give the same cell within 1e-6 and the same boundary
    // kinds.
    EXPECT_TRUE(read.m_Cell.IsSimilar(model.m_Cell, 1e-6));
    EXPECT_EQ(read.m_Cell.m_boundary, model.m_Cell.m_boundary);
}

// Read, write, read through the dispatcher: the second write repeats the first.
TEST(PdbRoundTrip, WritingWhatWasReadIsStable)
{
    ScopedUserHome home;
    for (const char* fixture : {"pdb/1orc.pdb", "pdb/00T_ideal_het.pdb", "pdb/adk_open.pdb"}) {
        SCOPED_TRACE(fixture);
        TMainModel first;
        ASSERT_TRUE(OpenFile(FixturePath(fixture), first));
        // The dispatcher is expected to perceive bonds after reading, since a non-zero count is
        // required.
        EXPECT_GT(first.GetBondCount(), 0); // perceived after reading
        ASSERT_TRUE(SaveFile(home.File("once.pdb"), FTYPE_PDB, first));
        TMainModel second;
        ASSERT_TRUE(OpenFile(home.File("once.pdb"), second));
        ASSERT_TRUE(SaveFile(home.File("twice.pdb"), FTYPE_PDB, second));
        // The second write must match the first byte for byte, so formatting loses nothing on
        // re-reading.
        EXPECT_EQ(ReadText(home.File("once.pdb")), ReadText(home.File("twice.pdb")));
        ASSERT_EQ(second.GetAtomCount(), first.GetAtomCount());
        EXPECT_EQ(second.m_Bonds, first.m_Bonds);
        EXPECT_TRUE(second.m_Cell.IsSimilar(first.m_Cell, 1e-3));
    }
}

TEST(PdbFile, HeaderWithoutAtomsCannotBeOpened)
{
    ScopedUserHome home;
    TMainModel model = Methanol();
    ScopedRecording rec;
    EXPECT_FALSE(OpenFile(FixturePath("pdb/5moo_header_only.pdb"), model));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "Coordinates not found.");
    // The failed open leaves all four atoms of the current model, the dummy included.
    EXPECT_EQ(model.GetAtomCount(), 4);
}

} // namespace
