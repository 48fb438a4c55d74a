// Molfile (V2000, V3000) and SD file reading and writing.
#include "fileio/Mol.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "fileio/Sdf.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// Atom line of a V2000 block: coordinates in columns 1-30, symbol from 32.
std::string AtomLine(double x, double y, double z, const std::string& symbol)
{
    char buf[80];
    // Three %10.4f fields fill columns 1 to 30, a blank follows, and the symbol is left-justified
    // in columns 32 to 34.
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0", x, y, z,
                  symbol.c_str());
    return buf;
}

// These are the three header lines: title, program line and comment.
const std::string kHeader = "water\n  Zelvane 3D\ncomment line\n";

std::string Water(const std::string& bondType = "1")
{
    // The counts line ends in "0999 V2000". After "M  END" comes an SD data item, <energy> -76.4,
    // and the "$$$$" record end.
    return kHeader + "  3  2  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine(0, 0, 0, "O") + "\n" +
           AtomLine(0.9572, 0, 0, "H") + "\n" + AtomLine(-0.24, 0.927, 0, "H") + "\n" + "  1  2  " + bondType +
           "  0\n  1  3  1  0\nM  END\n> <energy>\n-76.4\n\n$$$$\n";
}

TEST(MolV2000, ReadsAtomsBondsTitleAndTheRecordAroundThem)
{
    TMainModel model;
    ASSERT_TRUE(model.ReadMolString(Water()));
    ASSERT_EQ(model.GetAtomCount(), 3);
    EXPECT_EQ(model.m_sample, "water");
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "O");
    EXPECT_DOUBLE_EQ(model.m_Atoms[2].GetPosition().y, 0.927);
    ASSERT_EQ(model.GetBondCount(), 2);
    EXPECT_EQ(model.m_Bonds[1], RBond::Create(0, 2, BOND_SINGLE));
    // The three header lines are kept verbatim as the first list; everything from "M  END" through
    // "$$$$" goes to the second.
    EXPECT_EQ(model.GetStrList1(), (std::vector<std::string>{"water", "  Zelvane 3D", "comment line"}));
    EXPECT_EQ(model.GetStrList2(), (std::vector<std::string>{"M  END", "> <energy>", "-76.4", "", "$$$$"}));
}

TEST(MolV2000, SymbolsAndBondTypes)
{
    // The counts line carries only atom and bond numbers, and the one bond has type 4.
    const std::string text = kHeader + "  3  1\n" + AtomLine(0, 0, 0, "Cl") + "\n" + AtomLine(1, 0, 0, "CL") + "\n" +
                             AtomLine(2, 0, 0, "Qq") + "\n  1  2  4  0\n";
    TMainModel model;
    ASSERT_TRUE(model.ReadMolString(text));
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "Cl");
    EXPECT_EQ(model.m_Atoms[1].GetElement(), "Cl");
    EXPECT_TRUE(model.m_Atoms[2].IsDummy()); // unknown symbols keep their name in a dummy entry
    EXPECT_EQ(model.m_Atoms[2].GetElement(), "Qq");
    EXPECT_EQ(model.m_Bonds[0].m_type, BOND_CONJUGATE);
    // Type 4 reads as BOND_CONJUGATE and is written back as 4.
    EXPECT_NE(model.GetMOLString(true).find("  1  2  4  0\n"), std::string::npos);
}

TEST(MolV2000, FewerThanFourLinesIsNoRecord)
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("C"));
    // The text splits into fewer than four lines, so there is no counts line. The read fails and
    // the model keeps its atom.
    EXPECT_FALSE(model.ReadMolString("title\n\n"));
    EXPECT_EQ(model.GetAtomCount(), 1);
}

// A coordinate too wide for its column loses decimals, never its sign.
TEST(MolV2000, WriterLayout)
{
    TMainModel model;
    model.m_sample = "pair";
    model.m_Atoms.Add(RAtom::Create("C", 1.5, -2.25, -0.00001));
    model.m_Atoms.Add(RAtom::Create("X", 0, 0, 0));
    model.m_Atoms.Add(RAtom::Create("Br", -12345.6789, 0, 0));
    model.m_Bonds.Add(RBond::Create(0, 2, BOND_DOUBLE));
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    // With false the "X" atom and its bond are left out and Br is renumbered 2, so bond (0, 2) is
    // written "1  2". -0.00001 rounds to zero and is written without a minus. -12345.6789 needs 11
    // characters at four decimals, so it gets three to fit ten.
    EXPECT_EQ(model.GetMOLString(false), "  2  1  0  0  0  0  0  0  0  0  0\n"
                                         "    1.5000   -2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                         "-12345.679    0.0000    0.0000 Br  0  0  0  0  0  0  0  0  0  0  0  0\n"
                                         "  1  2  2  0\n");
    // With true all three atoms and both bonds are counted.
    EXPECT_TRUE(model.GetMOLString(true).starts_with("  3  2"));
}

// More than 999 atoms do not fit three-digit counts: the extended layout
// keeps every atom instead of writing a count cut to its last digits.
TEST(MolV2000, LargeModelsAreWrittenInTheExtendedLayout)
{
    TMainModel model;
    for (int i = 0; i < 1234; ++i) model.m_Atoms.Add(RAtom::Create(i % 2 ? "H" : "C", i * 1.0, 0, 0));
    // The pairs (0,1), (2,3) … (1232,1233) give 1234 / 2 = 617 bonds.
    for (int i = 0; i + 1 < 1234; i += 2) model.m_Bonds.Add(RBond::Create(i, i + 1, BOND_CONJUGATE));
    TMainModel read;
    ASSERT_TRUE(read.ReadMolString(MolFileText(model)));
    ASSERT_EQ(read.GetAtomCount(), 1234);
    EXPECT_EQ(read.m_Atoms[1233].GetElement(), "H");
    EXPECT_DOUBLE_EQ(read.m_Atoms[1233].GetPosition().x, 1233.0);
    ASSERT_EQ(read.GetBondCount(), 617);
    EXPECT_EQ(read.m_Bonds[616], RBond::Create(1232, 1233, BOND_CONJUGATE));
}

TEST(MolV3000, ReadsCountsAtomsChargesAndBonds)
{
    // CHG=1 gives a user charge of 1, while CHG=x gives zero without an error. Bond 2 is type 3
    // between atoms 1 and 3, read as a triple bond (0, 2).
    const std::string text = "ion\n  prog\n\n  0  0  0     0  0            999 V3000\n"
                             "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
                             "M  V30 1 N 0 0 0 0 CHG=1\nM  V30 2 H 1.01 0 0 0\nM  V30 3 C -1.4 0 0 0 CHG=x\n"
                             "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 3 1 3\nM  V30 END BOND\n"
                             "M  V30 END CTAB\nM  END\n";
    TMainModel model;
    ASSERT_TRUE(model.ReadMolString(text));
    ASSERT_EQ(model.GetAtomCount(), 3);
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "N");
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].m_dChargeUser, 1.0);
    EXPECT_DOUBLE_EQ(model.m_Atoms[2].m_dChargeUser, 0.0);
    EXPECT_TRUE(model.m_bHasChargeUser);
    ASSERT_EQ(model.GetBondCount(), 2);
    EXPECT_EQ(model.m_Bonds[1], RBond::Create(0, 2, BOND_TRIPLE));
    EXPECT_EQ(model.GetStrList2(), std::vector<std::string>{"M  END"});
}

TEST(MolErrors, MalformedRecordsRaiseTheirMessage)
{
    // The header declares V3000 and the COUNTS line announces one atom and one bond.
    const std::string v3000 = "t\n\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\nM  V30 COUNTS 1 1 0 0 0\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"atom line", v3000 + "M  V30 BEGIN ATOM\nM  V30 1 C 0 0\n", "Invalid Atom Line.\nM  V30 1 C 0 0"},
        {"bond line", v3000 + "M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0\nM  V30 BEGIN BOND\nM  V30 1 1\n",
         "Invalid Bond Line.\nM  V30 1 1"},
        {"counts", kHeader + " x  0\n", "'x' is not a valid integer value"},
        {"coordinate", kHeader + "  1  0\n" + "    1.0000    abc       0.0000 C   0\n",
         "'abc' is not a valid floating point value"},
        {"truncated", kHeader + "  2  0\n" + AtomLine(0, 0, 0, "C") + "\n", "The record ends before its 2 atoms"},
        {"bond atom", kHeader + "  1  1\n" + AtomLine(0, 0, 0, "C") + "\n  1  7  1  0\n", "Atom number 7 out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMainModel model;
        model.m_Atoms.Add(RAtom::Create("He"));
        try {
            model.ReadMolString(c.text);
            ADD_FAILURE() << "no error";
        } catch (const RFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        ASSERT_EQ(model.GetAtomCount(), 1);
        EXPECT_EQ(model.m_Atoms[0].GetElement(), "He");
    }
}

TEST(SdfFile, RecordsLabelsAndAnimationSetting)
{
    ScopedUserHome home;
    // The second record's third header line holds "E = 1 ,E = -2". The record has no "$$$$" of its
    // own.
    const std::string second = "second\n  prog\n  E = 1 ,E = -2\n  1  0\n" + AtomLine(0, 0, 0, "C") + "\nM  END\n";
    // The last record lacks its "$$$$"; blank lines after it are no record.
    const std::string file = home.Write("two.sdf", Water() + second + "\n\n");
    EXPECT_EQ(TSDF::GetNumModel(file), 2);
    TGroup<TMainModel> models;
    RFrameAnimation animation;
    ASSERT_TRUE(TSDF::Import(file, models, animation));
    ASSERT_EQ(models.GetCount(), 2);
    EXPECT_EQ(models[1].GetAtomCount(), 1);
    EXPECT_EQ(models[1].GetFilePath(), file);
    EXPECT_TRUE(animation.m_bLoaded);
    EXPECT_EQ(animation.m_sourceKind, "SDF");
    EXPECT_EQ(animation.m_labels,
              (std::vector<std::string>{"1 water comment line <energy>;-76.4", "2 second E = 1 ,E = -2"}));
    EXPECT_EQ(animation.m_iLabelColumn, 4); // from the first record's header
    // The record comes back as read, its structure written anew.
    std::string written = Water();
    // The writer emits the counts line as eleven three-column fields. Replacing the ten characters
    // "0999 V2000" with "0  0" turns the read line into that form.
    written.replace(written.find("0999 V2000"), 10, "0  0");
    EXPECT_EQ(TSDF::GetMolStringWithProperty(models[0]), written);
}

TEST(SdfFile, ARecordTooShortFailsTheWholeFile)
{
    ScopedUserHome home;
    // The second record is one line and a "$$$$", too short to be a Molfile, and this fails the
    // whole file; the group keeps its single entry.
    const std::string file = home.Write("short.sdf", Water() + "x\n$$$$\n");
    TGroup<TMainModel> models;
    models.Add(TMainModel());
    EXPECT_FALSE(TSDF::ReadModels(file, models));
    EXPECT_EQ(models.GetCount(), 1);
}

// An atom line with a charge code in columns 37-39.
std::string ChargedAtomLine(double x, const std::string& symbol, int code)
{
    char buf[80];
    // After the symbol in columns 32 to 34 come a blank and "0" in columns 35 and 36. %3d then
    // puts the code in columns 37 to 39, the atom block's charge field.
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0", x, 0.0, 0.0,
                  symbol.c_str(), code);
    return buf;
}

// A record of carbons (no bonds) with the given atom-block codes and property lines.
std::string ChargedRecord(const std::vector<int>& codes, const std::string& properties)
{
    std::string text =
        kHeader + RightJustifyCut(std::to_string(codes.size()), 3) + "  0  0  0  0  0  0  0  0  0999 V2000\n";
    for (size_t k = 0; k < codes.size(); ++k)
        text += ChargedAtomLine(1.5 * static_cast<double>(k), "C", codes[k]) + "\n";
    return text + properties + "M  END\n";
}

std::vector<double> UserCharges(const TMainModel& model)
{
    std::vector<double> charges;
    for (const RAtom& a : model.m_Atoms) charges.push_back(a.m_dChargeUser);
    return charges;
}

TEST(MolCharges, AtomBlockCodesAndChargeLinesThatSupersedeThem)
{
    struct Case {
        const char* what;
        std::vector<int> codes;
        std::string properties;
        std::vector<double> charges;
        bool hasCharges;
    };
    const Case cases[] = {
        {"every code; 4 is a radical", {1, 2, 3, 4, 5, 6, 7, 0, 9}, "", {3, 2, 1, 0, -1, -2, -3, 0, 0}, true},
        {"no charge anywhere", {0, 0}, "", {0, 0}, false},
        {"charge lines replace the block", {3, 5, 0}, "M  CHG  1   3  -2\n", {0, 0, -2}, true},
        {"two lines, beyond the block's range", {0, 0, 0}, "M  CHG  1   1   5\nM  CHG  1   2 -4\n", {5, -4, 0}, true},
        {"a line after M  END is data", {0}, "M  END\nM  CHG  1   1   1\n", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMainModel model;
        ASSERT_TRUE(model.ReadMolString(ChargedRecord(c.codes, c.properties)));
        EXPECT_EQ(UserCharges(model), c.charges);
        EXPECT_EQ(model.m_bHasChargeUser, c.hasCharges);
        // Charge lines are written anew, not kept with the record's other lines.
        EXPECT_EQ(model.GetStrList2().front(), "M  END");
    }
}

TEST(MolCharges, WrittenInTheBlockAndInLinesOfEight)
{
    TMainModel model;
    const double charges[] = {1, -1, 2, -3, 4, 0.5, 0, 1, 1, 1, 1, -1};
    for (const double q : charges) {
        RAtom atom = RAtom::Create("N", model.GetAtomCount() * 1.5, 0, 0);
        atom.m_dChargeUser = q;
        model.m_Atoms.Add(atom);
    }
    // Atom 7 has a zero user charge but a formal charge of -1, and the written files carry -1 for
    // it.
    model.m_Atoms[6].m_iFormalCharge = -1; // from an atom type, beside a zero user charge
    const std::string text = MolFileText(model);
    // Atom 6 (0.5) has no integer charge and is left out. The other eleven charged atoms fill one
    // line of eight and one of three.
    EXPECT_NE(text.find("M  CHG  8   1   1   2  -1   3   2   4  -3   5   4   7  -1   8   1   9   1\n"
                        "M  CHG  3  10   1  11   1  12  -1\nM  END\n"),
              std::string::npos)
        << text;
    const std::vector<std::string> lines = SplitLines(text);
    // Atoms 1 to 7 carry block codes 3, 5, 2 and 7 for +1, -1, +2 and -3. Atom 5 (+4) has 0
    // because +4 is out of range, atom 6 has 0, and atom 7 has 5 for its formal -1.
    const std::vector<std::string> codes = {"3", "5", "2", "7", "0", "0", "5"};
    for (size_t k = 0; k < codes.size(); ++k)
        EXPECT_EQ(ColumnField(lines[4 + k], 37, 39), codes[k]) << "atom " << k + 1;

    TMainModel read;
    ASSERT_TRUE(read.ReadMolString(text));
    // Atom 6 comes back 0, having been written nowhere, and atom 7 comes back -1.
    EXPECT_EQ(UserCharges(read), (std::vector<double>{1, -1, 2, -3, 4, 0, -1, 1, 1, 1, 1, -1}));
    // Written again with the record's own lines, the charge lines are not doubled.
    EXPECT_EQ(TSDF::GetMolStringWithProperty(read), text);
}

TEST(MolCharges, ExtendedLayoutWritesCharges)
{
    TMainModel model;
    // A thousand atoms exceed three-digit counts, so the extended V30 lines are written.
    for (int i = 0; i < 1000; ++i) model.m_Atoms.Add(RAtom::Create("O", i * 3.0, 0, 0));
    model.m_Atoms[0].m_dChargeUser = -2;
    // The quarter charge is not an integer, so it is written nowhere and reads back as zero.
    model.m_Atoms[999].m_dChargeUser = 0.25;
    const std::string text = MolFileText(model);
    EXPECT_NE(text.find("M  V30 1 O 0.0000 0.0000 0.0000 0 CHG=-2\n"), std::string::npos);
    // Atom 1000 lies at 999 * 3 = 2997 and has no CHG field.
    EXPECT_NE(text.find("M  V30 1000 O 2997.0000 0.0000 0.0000 0\n"), std::string::npos);
    TMainModel read;
    ASSERT_TRUE(read.ReadMolString(text));
    EXPECT_EQ(read.m_Atoms[0].m_dChargeUser, -2.0);
    EXPECT_EQ(read.m_Atoms[999].m_dChargeUser, 0.0);
}

// Read, write, read: the second write repeats the first byte for byte.
TEST(MolRoundTrip, WritingWhatWasReadIsStable)
{
    ScopedUserHome home;
    for (const char* fixture : {"mol/numrotors_mmmdl.mol", "sdf/kevlar_702atoms.sdf", "mol/alanine_ketcher_2d.mol"}) {
        SCOPED_TRACE(fixture);
        // Each fixture is saved both as a Molfile and as an SD file, then reopened and saved
        // again.
        for (const EFtype type : {FTYPE_MOL, FTYPE_SDF}) {
            TMainModel first;
            ASSERT_TRUE(OpenFile(FixturePath(fixture), first));
            const std::string once = home.File(type == FTYPE_MOL ? "once.mol" : "once.sdf");
            const std::string twice = home.File(type == FTYPE_MOL ? "twice.mol" : "twice.sdf");
            ASSERT_TRUE(SaveFile(once, type, first));
            TMainModel second;
            ASSERT_TRUE(OpenFile(once, second));
            ASSERT_TRUE(SaveFile(twice, type, second));
            EXPECT_EQ(ReadText(once), ReadText(twice));
            ASSERT_EQ(second.GetAtomCount(), first.GetAtomCount());
            EXPECT_EQ(second.m_Bonds, first.m_Bonds);
            for (int i = 0; i < first.GetAtomCount(); ++i) {
                EXPECT_EQ(second.m_Atoms[i].GetElement(), first.m_Atoms[i].GetElement());
                // The tolerance of 1e-4 matches the four decimals written for coordinates.
                EXPECT_NEAR((second.m_Atoms[i].GetPosition() - first.m_Atoms[i].GetPosition()).Norm(), 0, 1e-4);
                EXPECT_EQ(second.m_Atoms[i].m_dChargeUser, first.m_Atoms[i].m_dChargeUser) << "atom " << i;
            }
        }
    }
}

} // namespace
