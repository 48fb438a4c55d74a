// MOL2 reading and writing: sections, SYBYL typing, the cell and backbone comments.
#include "fileio/Mol2.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/FileTypeDetect.h"
#include "fileio/OpenFile.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The counts line "3 2 1" gives atoms, bonds and substructures in MOL2 order. The name line
// becomes the model's title, and USER_CHARGES makes the last atom column a user charge.
const std::string kMolecule = "@<TRIPOS>MOLECULE\nethanol\n 3 2 1\nSMALL\nUSER_CHARGES\n\n";
// The second atom line uses tabs as separators and is typed plain "H" but named "D2". The third
// atom sits in substructure 2 with residue HOH.
const std::string kAtoms = "@<TRIPOS>ATOM\n"
                           "  1 C1  0.0 0.0 0.0 C.3 1 ETH -0.1\n"
                           "  2 D2\t1.0 0.0 0.0\tH 1 ETH 0.05\n"
                           "  3 O3 -1.0 0.5 0.0 O.3 2 HOH -0.4\n";
// Bond 2 is typed "ar", which reads as BOND_CONJUGATE.
const std::string kBonds = "@<TRIPOS>BOND\n 1 1 2 1\n 2 1 3 ar\n";

TEST(Mol2Types, ElementOfSybylType)
{
    // Case and the dotted suffix do not matter for real elements. Du, its dotted form, HAL, Het,
    // LP and an undotted "c3" all give the dummy "X".
    const std::pair<const char*, const char*> cases[] = {
        {"C.ar", "C"}, {"c.3", "C"},  {"N.am", "N"}, {"Cl", "Cl"}, {"CL", "Cl"}, {"Co.oh", "Co"},
        {"Du", "X"},   {"Du.C", "X"}, {"HAL", "X"},  {"Het", "X"}, {"LP", "X"},  {"c3", "X"},
    };
    for (const auto& [type, element] : cases) EXPECT_EQ(TMol2::GetAtomTypeMol2(type), element) << type;
}

TEST(Mol2Read, AtomsBondsChargesAndDeuterium)
{
    TMainModel model;
    model.ReadMol2String(kMolecule + kAtoms + kBonds);
    EXPECT_EQ(model.m_sample, "ethanol");
    ASSERT_EQ(model.GetAtomCount(), 3);
    EXPECT_EQ(model.m_Atoms[1].GetElement(), "D"); // hydrogen named D<n>
    EXPECT_TRUE(model.m_bHasChargeUser);
    EXPECT_DOUBLE_EQ(model.m_Atoms[2].m_dChargeUser, -0.4);
    // With no SUBSTRUCTURE section the model is not marked as PDB-like.
    EXPECT_FALSE(model.m_bPDB); // no SUBSTRUCTURE section
    EXPECT_EQ(model.m_Bonds[1], RBond::Create(0, 2, BOND_CONJUGATE));
}

// N.4 is a cation and a singly bonded O.co2 without hydrogen an anion, while
// the charge column keeps the partial charges.
TEST(Mol2Read, TypesImplyFormalCharges)
{
    const std::string text = "@<TRIPOS>MOLECULE\nzwitterion\n 9 8 1\nSMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM\n"
                             " 1 N1 0.0 0.0 0.0 N.4 1 X 0.33\n"
                             " 2 C2 1.5 0.0 0.0 C.3 1 X 0.1\n"
                             " 3 C3 2.2 1.2 0.0 C.2 1 X 0.7\n"
                             " 4 O4 1.6 2.3 0.0 o.co2 1 X -0.8\n" // single bond: the anion
                             " 5 O5 3.4 1.2 0.0 O.co2 1 X -0.8\n" // double bond
                             " 6 C6 2.2 -1.2 0.0 C.2 1 X 0.7\n"
                             " 7 O7 3.4 -1.2 0.0 O.co2 1 X -0.8\n" // delocalised
                             " 8 O8 1.6 -2.3 0.0 O.co2 1 X -0.8\n" // protonated
                             " 9 H9 2.1 -3.1 0.0 H 1 X 0.4\n"
                             "@<TRIPOS>BOND\n 1 1 2 1\n 2 2 3 1\n 3 3 4 1\n 4 3 5 2\n 5 2 6 1\n 6 6 7 ar\n"
                             " 7 6 8 1\n 8 8 9 1\n";
    TMainModel model;
    model.ReadMol2String(text);
    std::vector<int> formal;
    for (const RAtom& a : model.m_Atoms) formal.push_back(a.GetFormalCharge());
    // The +1 is on N.4. The -1 is on the lowercase o.co2 (atom 4), which has a single bond to C3
    // and no hydrogen. Atoms 5, 7 and 8 stay neutral because of the double bond, the aromatic bond
    // and the hydrogen.
    EXPECT_EQ(formal, (std::vector<int>{1, 0, 0, -1, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].m_dChargeUser, 0.33);
    EXPECT_DOUBLE_EQ(model.m_Atoms[3].m_dChargeUser, -0.8);

    // With its three hydrogens the nitrogen is written as N.4 and read back charged.
    for (const RVector3& p : {RVector3{-0.4, 0.9, 0}, RVector3{-0.4, -0.5, 0.8}, RVector3{-0.4, -0.5, -0.8}}) {
        model.m_Atoms.Add(RAtom::Create("H", p));
        model.m_Bonds.Add(RBond::Create(0, model.GetAtomCount() - 1, BOND_SINGLE));
    }
    // The nitrogen now has four neighbours: C2 and the three hydrogens added above.
    const std::string written = Joined(model.GetMol2String("", false, false));
    TMainModel again;
    again.ReadMol2String(written);
    EXPECT_EQ(again.m_Atoms[0].GetFormalCharge(), 1) << written;
}

TEST(Mol2Read, SubstructuresMakeResidues)
{
    TMainModel model;
    // Two named substructures mark the model as PDB-like. The oxygen takes residue HOH and
    // sequence 2 from its atom line's substructure column and keeps its own name.
    model.ReadMol2String(kMolecule + kAtoms + kBonds + "@<TRIPOS>SUBSTRUCTURE\n1 ETH 1\n2 HOH 3\n");
    ASSERT_TRUE(model.m_bPDB);
    EXPECT_EQ(model.m_Atoms[2].m_residue, "HOH");
    EXPECT_EQ(model.m_Atoms[2].m_residueSeq, 2);
    EXPECT_EQ(model.m_Atoms[2].m_name, "O3");
    TMainModel unnamed;
    // A lone substructure named UNK does not mark the model as PDB-like.
    unnamed.ReadMol2String(kMolecule + kAtoms + kBonds + "@<TRIPOS>SUBSTRUCTURE\n1 UNK 1\n");
    EXPECT_FALSE(unnamed.m_bPDB);
}

TEST(Mol2Read, MalformedMoleculesRaiseTheirMessage)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {kAtoms + kBonds, "@<TRIPOS>MOLECULE line not found."},
        {kMolecule + kBonds, "@<TRIPOS>ATOM line not found."},
        {kMolecule + kAtoms, "@<TRIPOS>BOND line not found."},
        {"@<TRIPOS>MOLECULE\nm\n1 0\n@<TRIPOS>ATOM\n  1 C1  0.0 0.0 0.0 C.3 x ETH 0\n@<TRIPOS>BOND\n"
         "@<TRIPOS>SUBSTRUCTURE\n1 A 1\n2 B 2\n",
         "Invalid substucture ID in @<TRIPOS>ATOM\n1 C1  0.0 0.0 0.0 C.3 x ETH 0"},
        {kMolecule + "@<TRIPOS>ATOM\n  1 C1  0.0 0.0 0.0 C.3 1 ETH 0\n" + kBonds,
         "@<TRIPOS>ATOM holds 1 atoms, 3 announced."},
        {kMolecule + "@<TRIPOS>ATOM\n  1 C1  0.0 nan? 0.0 C.3\n" + kAtoms.substr(15) + kBonds,
         "'nan?' is not a valid floating point value"},
        {kMolecule + kAtoms + "@<TRIPOS>BOND\n 1 1 9 1\n 2 1 3 1\n", "Atom number 9 out of range"},
        {"@<TRIPOS>MOLECULE\nx\n two 0\n" + kAtoms + kBonds, "'two' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TMainModel model;
        // Each case starts from a one-atom model, so the check after the catch shows that a
        // failing read leaves the model as it was.
        model.m_Atoms.Add(RAtom::Create("He"));
        try {
            model.ReadMol2String(c.text);
            ADD_FAILURE() << "no error";
        } catch (const RFormatError& e) {
            // The expected message need only appear somewhere in the error text.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        ASSERT_EQ(model.GetAtomCount(), 1);
    }
}

TMainModel Benzene()
{
    // Atoms are interleaved C, H, so carbon k sits at index 2k and its hydrogen at 2k+1. Both lie
    // on the same ray at radii 1.39 and 2.47, in 60-degree steps.
    TMainModel model;
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::numbers::pi / 3;
        model.m_Atoms.Add(RAtom::Create("C", 1.39 * std::cos(a), 1.39 * std::sin(a), 0));
        model.m_Atoms.Add(RAtom::Create("H", 2.47 * std::cos(a), 2.47 * std::sin(a), 0));
    }
    for (int k = 0; k < 6; ++k) {
        // (2k + 2) % 12 closes the ring: for k = 5 it joins index 10 back to 0.
        model.m_Bonds.Add(RBond::Create(2 * k, (2 * k + 2) % 12, BOND_CONJUGATE));
        model.m_Bonds.Add(RBond::Create(2 * k, 2 * k + 1, BOND_SINGLE));
    }
    return model;
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    // The search restarts one character past each hit, so overlapping occurrences are counted.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(Mol2Write, BenzeneIsAromatic)
{
    const std::vector<std::string> lines = Benzene().GetMol2String("BNZ", false, false);
    const std::string text = Joined(lines);
    EXPECT_EQ(Count(text, " C.ar "), 6u);
    // Only the six ring bonds are aromatic; the bond type is padded to six characters before the
    // line end.
    EXPECT_EQ(Count(text, " ar    \n"), 6u);
    // The counts are 12 atoms, 12 bonds and one substructure, each right-aligned in ten columns.
    EXPECT_EQ(lines[2], "        12        12         1         0         0");
    // No charge flag is set, so the charge type line says NO_CHARGES.
    EXPECT_EQ(lines[4], "NO_CHARGES");
    EXPECT_EQ(lines[7], "@<TRIPOS>ATOM");
    EXPECT_EQ(lines[8], "        1 C1            1.390000000         0.000000000         0.000000000 C.ar      1 BNZ "
                        "     0.000000000");
    // The substructure takes its name from the first argument, BNZ.
    EXPECT_NE(text.find("@<TRIPOS>SUBSTRUCTURE\n 1 BNZ 1\n@<TRIPOS>COMMENT\n"), std::string::npos);
}

// N-methylacetamide: the amide nitrogen, its carbonyl carbon and the bond between them.
TEST(Mol2Write, AmideNitrogenAndBond)
{
    TMainModel model;
    const std::pair<const char*, RVector3> atoms[] = {
        {"C", {0, 0, 0}},        {"O", {0, 1.23, 0}},    {"N", {1.18, -0.68, 0}},
        {"C", {-1.3, -0.75, 0}}, {"C", {2.45, 0.02, 0}}, {"H", {1.2, -1.69, 0}},
    };
    for (const auto& [e, p] : atoms) model.m_Atoms.Add(RAtom::Create(e, p));
    for (const auto& [a, b, t] : {std::tuple{0, 1, BOND_DOUBLE},
                                  {0, 2, BOND_SINGLE},
                                  {0, 3, BOND_SINGLE},
                                  {2, 4, BOND_SINGLE},
                                  {2, 5, BOND_SINGLE}})
        model.m_Bonds.Add(RBond::Create(a, b, t));
    const std::vector<std::string> lines = model.GetMol2String("", false, false);
    EXPECT_NE(lines[8].find(" C.2 "), std::string::npos);
    EXPECT_NE(lines[9].find(" O.2 "), std::string::npos);
    EXPECT_NE(lines[10].find(" N.am "), std::string::npos);
    EXPECT_NE(lines[11].find(" C.3 "), std::string::npos);
    EXPECT_EQ(lines[16], "        2         1         3 am    ");
    EXPECT_EQ(lines.back(), "@<TRIPOS>COMMENT");
    // With an empty name the single substructure is called UNK.
    EXPECT_NE(Joined(lines).find(" 1 UNK 1\n"), std::string::npos);
}

TEST(Mol2Write, CellBackboneResiduesAndChargesComeBack)
{
    TMainModel model = Benzene();
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{10, 0, 0}, RVector3{1, 11, 0}, RVector3{0, 0.5, 12.25}};
    model.m_Cell.m_origin = {-1, 2.5, 0};
    model.m_Cell.m_boundary = {BOUNDARY_PERIODIC, BOUNDARY_FIXED, BOUNDARY_NONE};
    model.m_iPolymerBackbone = {0, 2, 4};
    model.m_bPDB = true;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        model.m_Atoms[i].m_residue = i < 6 ? "AAA" : "BBB";
        model.m_Atoms[i].m_residueSeq = i < 6 ? 1 : 2;
        // Atom i gets user charge 0.01 * i, so atom 7 should read back 0.07.
        model.m_Atoms[i].m_dChargeUser = 0.01 * i;
    }
    model.m_bHasChargeUser = true;
    const std::vector<std::string> written = model.GetMol2String("", false, false);
    TMainModel read;
    read.ReadMol2String(Joined(written));
    EXPECT_TRUE(read.m_Cell.IsSame(model.m_Cell));
    EXPECT_EQ(read.m_iPolymerBackbone, model.m_iPolymerBackbone);
    ASSERT_TRUE(read.m_bPDB);
    EXPECT_EQ(read.m_Atoms[7].m_residue, "BBB");
    EXPECT_EQ(read.m_Atoms[7].m_residueSeq, 2);
    EXPECT_DOUBLE_EQ(read.m_Atoms[7].m_dChargeUser, 0.07);
    EXPECT_EQ(read.m_Bonds, model.m_Bonds);
    // Writing the model that was read gives the same lines again.
    EXPECT_EQ(read.GetMol2String("", false, false), written);
}

TEST(Mol2Read, CrysinSetsTheCell)
{
    TMainModel model;
    // The cell is orthogonal with edges 10, 11 and 12, so the volume is 10 * 11 * 12 = 1320.
    model.ReadMol2String(kMolecule + kAtoms + kBonds + "@<TRIPOS>CRYSIN\n 10 11 12 90 90 90 1 1\n");
    ASSERT_TRUE(model.m_Cell.m_bExist);
    EXPECT_NEAR(model.m_Cell.m_vector[1].Norm(), 11, 1e-12);
    EXPECT_NEAR(model.GetVolume(), 1320, 1e-9);
}

TEST(Mol2File, SeveralMoleculesOpenAsFrames)
{
    ScopedUserHome home;
    const std::string one = kMolecule + kAtoms + kBonds;
    // A comment line comes before the first molecule, and each molecule is the full ethanol text.
    const std::string file = home.Write("two.mol2", "# comment\n" + one + one);
    EXPECT_EQ(TMol2::CountMol2Model(file), 2);
    EXPECT_EQ(DetermineFileType(file), FTYPE_MOL2_ANIM);
    // Each split piece equals one molecule exactly, so the leading comment line belongs to
    // neither.
    EXPECT_EQ(TMol2::SplitMol2Models(file), (std::vector<std::string>{one, one}));
    EXPECT_EQ(TMol2::GetNumAtom(file), 3);
    // The value is one molecule's charge total: -0.1 + 0.05 - 0.4 = -0.45.
    EXPECT_NEAR(TMol2::GetChargeTotalMol2(file), -0.45, 1e-12);
    TMainModel model;
    TGroup<TMainModel> frames;
    ASSERT_TRUE(OpenAnimation(file, model, frames));
    EXPECT_EQ(frames.GetCount(), 2);
    // The model holds a single frame's three atoms, not the six of both.
    EXPECT_EQ(model.GetAtomCount(), 3);
}

// Read, write, read: the second write repeats the first byte for byte.
TEST(Mol2RoundTrip, WritingWhatWasReadIsStable)
{
    for (const char* fixture : {"mol2/ligand_2w73.mol2", "mol2/culgi_00.mol2", "mol2/sodium_ion_tabs.mol2"}) {
        SCOPED_TRACE(fixture);
        TMainModel first;
        ASSERT_TRUE(first.ReadMol2(FixturePath(fixture)));
        const std::vector<std::string> once = first.GetMol2String("", false, false);
        TMainModel second;
        second.ReadMol2String(Joined(once));
        EXPECT_EQ(second.GetMol2String("", false, false), once);
        EXPECT_EQ(second.m_Bonds, first.m_Bonds);
        EXPECT_EQ(second.m_bPDB, first.m_bPDB);
    }
}

} // namespace
