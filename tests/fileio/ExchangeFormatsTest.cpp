// MSI, XSD and CAR/MDF files written by other programs: atoms, elements,
// bonds with their types and periodic offsets, cells; image atoms dropped.
#include "fileio/Car.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/Msi.h"
#include "fileio/OpenFile.h"
#include "fileio/TextRecords.h"
#include "fileio/Xsd.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TReader = std::function<bool(const std::string&, TMainModel&)>;

// Expected contents of one fixture: types counts only non-single bonds, periodicBonds counts bonds
// with any non-zero offset, and first is atom 0's position.
struct RExpected {
    const char* file;
    int atoms;
    std::map<std::string, int> elements;
    int bonds;
    std::map<EBondType, int> types; // the rest are single
    int periodicBonds;
    double cellA; // |a|, 0 without a cell
    RVector3 first;
};

std::map<std::string, int> ElementsOf(const TMainModel& m)
{
    std::map<std::string, int> counts;
    for (const RAtom& a : m.m_Atoms) ++counts[a.GetElement()];
    return counts;
}

// Every bond, periodic ones through their offsets, is as long as a real bond
// (C-H 1.0 to Sc-C 2.36).
void ExpectChemicalBondLengths(const TMainModel& m, const std::string& file)
{
    for (const RBond& b : m.m_Bonds) {
        const RVector3 shift = m.m_Cell.m_vector[0] * b.m_iPBCX + m.m_Cell.m_vector[1] * b.m_iPBCY +
                               m.m_Cell.m_vector[2] * b.m_iPBCZ;
        const double length =
            (m.m_Atoms[b.m_iAtom2].GetPosition() + shift - m.m_Atoms[b.m_iAtom1].GetPosition()).Norm();
        EXPECT_GT(length, 0.8) << file << " " << b.GetStr();
        EXPECT_LT(length, 2.4) << file << " " << b.GetStr();
    }
}

// Reads the fixture with the given format reader, then compares counts, bond types, periodic
// bonds, the cell and the first atom, and checks every bond length.
void Check(const RExpected& e, const TReader& read)
{
    SCOPED_TRACE(e.file);
    TMainModel m;
    ASSERT_TRUE(read(FixturePath(e.file), m));
    EXPECT_EQ(m.GetAtomCount(), e.atoms);
    EXPECT_EQ(ElementsOf(m), e.elements);
    EXPECT_EQ(m.GetBondCount(), e.bonds);
    std::map<EBondType, int> types;
    int periodic = 0;
    for (const RBond& b : m.m_Bonds) {
        // Only non-single types are tallied, so a fixture with only single bonds expects an empty
        // map.
        if (b.m_type != BOND_SINGLE) ++types[b.m_type];
        if (b.m_iPBCX || b.m_iPBCY || b.m_iPBCZ) ++periodic;
    }
    EXPECT_EQ(types, e.types);
    EXPECT_EQ(periodic, e.periodicBonds);
    // cellA = 0 means the file must give no cell, and a positive value means it must give one of
    // that length.
    EXPECT_EQ(m.m_Cell.m_bExist, e.cellA > 0);
    if (e.cellA > 0) {
        EXPECT_NEAR(m.m_Cell.m_vector[0].Norm(), e.cellA, 1e-6);
    }
    ASSERT_GT(m.GetAtomCount(), 0);
    EXPECT_NEAR((m.m_Atoms[0].GetPosition() - e.first).Norm(), 0, 1e-5);
    ExpectChemicalBondLengths(m, e.file);
}

TEST(ExchangeFormatsTest, MsiFixtures)
{
    ScopedUserHome home;
    const RExpected cases[] = {
        {"msi/alphaglucose_molecule_v38.msi", 24, {{"C", 6}, {"H", 12}, {"O", 6}}, 24, {}, 0, 0,
         {-1.1454, 0.28496, -0.57541}},
        {"msi/dmimcl8_box_order15.msi", 136, {{"C", 40}, {"Cl", 8}, {"H", 72}, {"N", 16}}, 128,
         {{BOND_CONJUGATE, 40}}, 0, 20, {4.7660895961007288, 9.1727976516230818, 15.37784975417965}},
        {"msi/graphdiyne_co_hexcell_v40_crlf.msi", 73, {{"C", 72}, {"Co", 1}}, 0, {}, 0,
         RVector3{16.39518593025, -9.465765010246, 0}.Norm(), {1.239532368879, 0.7156443632437, 4.999606524337}},
        {"msi/choh_periodic_perparent_images.msi", 4, {{"C", 1}, {"H", 2}, {"O", 1}}, 3, {{BOND_DOUBLE, 1}}, 2, 10,
         {4.625639166903, 5.160046078134, 14.28545430449}},
        {"msi/ob_fuzz_single_atom_xyz_first.msi", 1, {{"C", 1}}, 0, {}, 0, 0, {0, 0, 0}},
    };
    for (const RExpected& e : cases) Check(e, TMSI::ReadMSI);
}

TEST(ExchangeFormatsTest, XsdFixtures)
{
    ScopedUserHome home;
    const RExpected cases[] = {
        {"xsd/nacl_p1_images_missing_xyz.xsd", 8, {{"Cl", 4}, {"Na", 4}}, 0, {}, 0, 5.64, {0, 0, 0}},
        // The C-C bond to a copy made by -x,-y,z+1/2 is no periodic bond of the asymmetric unit.
        {"xsd/polyethylene_pnam_asym_unit_images.xsd", 3, {{"C", 1}, {"H", 2}}, 2, {}, 0, 7.388,
         {1.359392, -0.17196, 0.63475}},
        {"xsd/azobenzene_aromatic_double_crlf.xsd", 24, {{"C", 12}, {"H", 10}, {"N", 2}}, 25,
         {{BOND_CONJUGATE, 12}, {BOND_DOUBLE, 1}}, 0, 0, {-3.03267062600692, 1.18921845949932, -0.815090351757051}},
        {"xsd/poly4hb_100mer_1205atoms_crlf.xsd", 1205, {{"C", 401}, {"H", 604}, {"O", 200}}, 1204,
         {{BOND_DOUBLE, 100}}, 0, 0, {-7.17915379250324, 2.36094408043355, 0.602328583997686}},
        {"xsd/graphdiyne_sc_triple_images_crlf.xsd", 73, {{"C", 72}, {"Sc", 1}}, 90,
         {{BOND_DOUBLE, 24}, {BOND_TRIPLE, 18}}, 8, RVector3{16.39518593025, -9.465765010246, 0}.Norm(),
         {1.239532, 0.715644, 4.999607}},
    };
    for (const RExpected& e : cases) Check(e, TXSD::ReadXSD);
}

TEST(ExchangeFormatsTest, CarFixtures)
{
    ScopedUserHome home;
    const RExpected cases[] = {
        {"car/ethane-oplsaa.car", 8, {{"C", 2}, {"H", 6}}, 7, {}, 0, 10, {4.46291, 5.14833, -5.00041}},
        {"car/monoclinic.car", 42, {{"C", 14}, {"H", 16}, {"N", 8}, {"O", 4}}, 0, {}, 0, 7.3394,
         {3.188772890, 3.001108398, 1.786668084}},
        {"car/water_box_test1.car", 6, {{"H", 4}, {"O", 2}}, 0, {}, 0, 34.1679, {16.921415329, 21.073143005, 11.147052765}},
    };
    for (const RExpected& e : cases) Check(e, TCAR::ReadCAR);
}

TEST(ExchangeFormatsTest, DispatcherOpensThemAndPerceivesMissingBonds)
{
    ScopedUserHome home;
    ScopedRecording rec;
    TMainModel m;
    ASSERT_TRUE(OpenFile(FixturePath("msi/graphdiyne_co_hexcell_v40_crlf.msi"), m));
    EXPECT_EQ(m.GetAtomCount(), 73);
    // The MSI file gives no bonds, so OpenFile perceives them; the XSD keeps its 25 as given.
    EXPECT_GT(m.GetBondCount(), 70); // none in the file: perceived
    ASSERT_TRUE(OpenFile(FixturePath("xsd/azobenzene_aromatic_double_crlf.xsd"), m));
    EXPECT_EQ(m.GetBondCount(), 25); // as the file gives them
    ASSERT_TRUE(OpenFile(FixturePath("car/water_box_test1.car"), m));
    // The water box reads with no bonds, and OpenFile perceives 4, two O-H bonds for each of its
    // two oxygens; the same model is reused, so each open replaces the previous contents.
    EXPECT_EQ(m.GetBondCount(), 4);
}

TEST(ExchangeFormatsTest, MalformedFilesGiveTheirMessageAndKeepTheModel)
{
    // A minimal MSI header and XSD atom that the broken lines are appended to, so that each case
    // fails on its one defect.
    const std::string msiHead = "# MSI CERIUS2 DataModel File Version 4 0\n(1 Model\n";
    const std::string xsdAtom = "<Atom3d ID=\"4\" XYZ=\"0,0,0\" Components=\"C\"/>\n";
    struct RCase {
        const char* name;
        std::string text;
        const char* message;
    };
    const RCase cases[] = {
        {"a.msi", msiHead + "  (2 Atom (A C ACL \"6 C\") (A D XYZ (0 0 x)))\n)\n", "Invalid Atom XYZ"},
        {"b.msi", msiHead + "  (2 Atom (A C ACL \"6 Qq\"))\n)\n", "Invalid Atom ACL"},
        {"c.msi", msiHead + "  (2 Atom (A C ACL \"6 C\") (A F Charge abc))\n)\n", "Invalid Atom Charge"},
        {"d.msi", msiHead + "  (2 Atom (A C ACL \"6 C\"))\n  (3 Bond (A O Atom1 2) (A O Atom2 9))\n)\n",
         "ERROR: Could Not Find Atom2 (9) of Bond 3"},
        {"e.msi", msiHead + "  (2 Atom (A O PerParent 7) (A I PerTrans (0 0 1)))\n)\n",
         "ERROR: Could Not Find Parent Atom ID (7) of Atom 2"},
        {"f.msi", msiHead + "  (A I PeriodicType 100)\n  (A D A3 (1 0 0))\n  (A D B3 (0 1))\n)\n", "Invalid Cell Length B3"},
        {"g.msi", msiHead + "  (2 Atom (A C ACL \"6 C\")\n", "Invalid Line in "},
        {"h.msi", msiHead + "  (x Atom (A C ACL \"6 C\"))\n)\n", "Invalid Atom ID x"},
        {"a.xsd", "<Atom3d ID=\"4\" XYZ=\"0,a,0\" Components=\"C\"/>\n", "Invalid Atom3d XYZ: "},
        {"b.xsd", xsdAtom + "<Atom3d ID=\"5\" Components=\"C\"/>\n<Bond ID=\"6\" Connects=\"4,5\" Type=\"Quintuple\"/>\n",
         "Unknown Bond Type: "},
        {"c.xsd", xsdAtom + "<Bond ID=\"6\" Connects=\"4\"/>\n", "Invalid Bond Connects: "},
        {"d.xsd", xsdAtom + "<Bond ID=\"6\" Connects=\"4,8\"/>\n", "ERROR: Could Not Find Atom2 (8) of Bond 6"},
        {"e.xsd", xsdAtom + "<SpaceGroup ID=\"2\" AVector=\"1,0,0\" BVector=\"0,1\" CVector=\"0,0,1\"/>\n",
         "Invalid SpaceGroup BVector: "},
        {"f.xsd", "<Atom3d ID=\"x\" Components=\"C\"/>\n", "Invalid Atom3d ID"},
        {"a.car", "!BIOSYM archive 3\nPBC=ON\ntitle\n!DATE\nPBC 10 10 x 90 90 90\n", "'x' is not a valid"},
        {"b.car", "!BIOSYM archive 3\nPBC=OFF\ntitle\n!DATE\nC1 0 0 0 X 1 c C\nend\nend\n", "Invalid atom line"},
        {"c.car", "hello\n", "Not a BIOSYM archive file"},
    };
    ScopedUserHome home;
    for (const RCase& c : cases) {
        ScopedRecording rec;
        TMainModel m;
        // A preloaded He atom; after the failed open the model must still hold exactly this one
        // atom.
        m.m_Atoms.Add(RAtom::Create("He"));
        EXPECT_FALSE(OpenFile(home.Write(c.name, c.text), m)) << c.name;
        ASSERT_EQ(rec.messages.size(), 1u) << c.name;
        EXPECT_NE(rec.messages[0].text.find(c.message), std::string::npos) << c.name << ": " << rec.messages[0].text;
        EXPECT_EQ(m.GetAtomCount(), 1) << c.name;
    }
}

TEST(ExchangeFormatsTest, MsiNestedListValuesAreSkippedOver)
{
    ScopedUserHome home;
    TMainModel m;
    // The nested lists in the Table value must be skipped as one value, and the Atom after them
    // still read; ACL "8 O" gives O.
    ASSERT_TRUE(TMSI::ReadMSI(home.Write("n.msi", "(1 Model (A V Table ((1 2) (3 (4)))) (2 Atom (A C ACL \"8 O\")))\n"), m));
    ASSERT_EQ(m.GetAtomCount(), 1);
    EXPECT_EQ(m.m_Atoms[0].GetElement(), "O");
}

TEST(ExchangeFormatsTest, MdfImagesAndOrdersBecomePeriodicTypedBonds)
{
    ScopedUserHome home;
    // A 2.5 cell along a with carbons at x = 0 and 1.25, so both bonds are 1.25 long.
    const std::string car = home.Write("chain.car", "!BIOSYM archive 3\nPBC=ON\nt\n!DATE\nPBC 2.5 10 10 90 90 90 (P1)\n"
                                                    "C1 0 0 0 CH2 1 c C 0\nC2 1.25 0 0 CH2 1 c C 0\nend\nend\n");
    // The MDF gives C1 a double bond to C2 (the "/2.0") and a single bond to C2's image one cell
    // down along a (the "%-100"); C2's two entries name the same bonds from the other end.
    home.Write("chain.mdf", "!BIOSYM molecular_data 4\n@column 12 connections\n@molecule chain\n"
                            "CH2_1:C1 C c 1 0 0 0 0 0 8 1 0 C2/2.0 CH2_1:C2%-100\n"
                            "CH2_1:C2 C c 1 0 0 0 0 0 8 1 0 C1/2.0 C1%100\n");
    TMainModel m;
    ASSERT_TRUE(TCAR::ReadCAR(car, m));
    // The reverse entries add no bonds, so there are 2, and "%-100" becomes the offset (-1, 0, 0).
    ASSERT_EQ(m.GetBondCount(), 2);
    EXPECT_EQ(m.m_Bonds[0], RBond::Create(0, 1, BOND_DOUBLE));
    EXPECT_EQ(m.m_Bonds[1], RBond::Create(0, 1, BOND_SINGLE, -1, 0, 0));
}

} // namespace
