// LAMMPS data files: files written by LAMMPS, the writer read back, and
// malformed files.
#include "fileio/FileIoFixtures.h"
#include "fileio/FileType.h"
#include "fileio/FileTypeDetect.h"
#include "fileio/LammpsData.h"
#include "fileio/OpenFile.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

TEST(LammpsData, TriclinicFullFileGivesChargesBondsAndWholeMolecules)
{
    ScopedUserHome home;
    TMainModel model;
    std::string error;
    ASSERT_TRUE(TLammpsData::Read(FixturePath("lammps/water2_triclinic_full.data"), model, error)) << error;
    ASSERT_EQ(model.GetAtomCount(), 6);
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "O");
    EXPECT_EQ(model.m_Atoms[5].GetElement(), "H");
    EXPECT_TRUE(model.m_bHasChargeUser);
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].m_dChargeUser, -0.8476);
    EXPECT_NEAR(model.GetChargeTotal(), 0.0, 1e-9);
    ASSERT_TRUE(model.m_Cell.m_bExist);
    EXPECT_TRUE(model.m_Cell.m_vector[1].IsSimilarTo({2, 11, 0}, 1e-12));
    EXPECT_TRUE(model.m_Cell.m_vector[2].IsSimilarTo({1, -1.5, 10}, 1e-12));
    // Atoms 3 and 6 lie across the box from their oxygens; the image flags
    // bring them back, so every O-H bond is about 1 Å.
    ASSERT_EQ(model.GetBondCount(), 4);
    for (int k = 0; k < model.GetBondCount(); ++k)
        EXPECT_NEAR(model.GetAtomDistance(model.m_Bonds[k].m_iAtom1, model.m_Bonds[k].m_iAtom2), 1.0, 0.3)
            << "bond " << k;
}

TEST(LammpsData, OpensThroughTheDispatcherByExtension)
{
    ScopedUserHome home;
    const std::string file = FixturePath("lammps/argon256.data");
    EXPECT_EQ(DetermineFileType(file), FTYPE_LAMMPS_DATA);
    TMainModel model;
    ASSERT_TRUE(OpenFile(file, model));
    EXPECT_EQ(model.GetAtomCount(), 256);
    EXPECT_EQ(model.GetMolFormula(), "Ar256");
    EXPECT_FALSE(model.HasCharge());
    EXPECT_NEAR(model.m_Cell.GetVolume(), 21.04 * 21.04 * 21.04, 1e-6);
}

// Sorted distances from atom 0 to every atom: what any rotation of the
// structure keeps.
std::vector<double> Distances(const TMainModel& model)
{
    std::vector<double> d;
    for (int i = 0; i < model.GetAtomCount(); ++i) d.push_back(model.GetAtomDistance(0, i));
    return d;
}

TEST(LammpsData, WrittenFilesReadBackToTheSameStructure)
{
    ScopedUserHome home;
    TempDir dir;
    TMainModel water;
    std::string error;
    ASSERT_TRUE(TLammpsData::Read(FixturePath("lammps/water2_triclinic_full.data"), water, error));
    TMainModel turned = water; // a along y: not LAMMPS's orientation
    turned.m_Cell.m_vector = {RVector3{0, 6, 0}, RVector3{-5, 0, 0}, RVector3{1, 1, 7}};
    TMainModel molecule = water; // no cell, charges without bonds
    molecule.m_Cell.Init();
    molecule.m_Bonds.DeleteAll();
    const struct {
        const char* name;
        const TMainModel& model;
        const char* style;
    } cases[] = {{"triclinic full", water, "full"}, {"turned cell", turned, "full"}, {"molecule", molecule, "charge"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLammpsData::AtomStyle(c.model), c.style);
        const std::string file = dir.File(std::string(c.name) + ".data");
        ASSERT_TRUE(TLammpsData::Save(file, c.model, error)) << error;
        TMainModel back;
        ASSERT_TRUE(TLammpsData::Read(file, back, error)) << error;
        ASSERT_EQ(back.GetAtomCount(), c.model.GetAtomCount());
        EXPECT_EQ(back.GetMolFormula(), c.model.GetMolFormula());
        EXPECT_EQ(BondPairs(back.m_Bonds), BondPairs(c.model.m_Bonds));
        for (int i = 0; i < back.GetAtomCount(); ++i)
            EXPECT_NEAR(back.m_Atoms[i].m_dChargeUser, c.model.GetCharge(i), 1e-9);
        const std::vector<double> expected = Distances(c.model), got = Distances(back);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-8) << "atom " << i;
        if (c.model.m_Cell.m_bExist) {
            RCellLengthAngle a, b;
            ASSERT_TRUE(c.model.m_Cell.GetLengthAngles(a) && back.m_Cell.GetLengthAngles(b));
            for (const auto& [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.alpha, b.alpha},
                                       {a.beta, b.beta}, {a.gamma, b.gamma}})
                EXPECT_NEAR(x, y, 1e-8);
        } else {
            // A box around the atoms, with room to spare.
            for (int i = 0; i < back.GetAtomCount(); ++i) {
                const RVector3 f = back.m_Cell.GetFractionalCoordinate(back.m_Atoms[i].GetPosition());
                EXPECT_TRUE(f.x > 0 && f.x < 1 && f.y > 0 && f.y < 1 && f.z > 0 && f.z < 1);
            }
        }
    }
}

TEST(LammpsData, MalformedFilesNameTheLine)
{
    ScopedUserHome home;
    TempDir dir;
    const std::string head = "title\n\n2 atoms\n1 atom types\n\n0 5 xlo xhi\n0 5 ylo yhi\n0 5 zlo zhi\n\n"
                             "Masses\n\n1 39.948\n\n"; // lines 1-13
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"not a number", head + "Atoms # atomic\n\n1 1 0 0 0\n2 1 x 0 0\n", "line 17: \"x\" is not a number"},
        {"section too short", head + "Atoms # atomic\n\n1 1 0 0 0\n\nBonds\n", "line 18: the section Atoms ends after 1 of 2"},
        {"file too short", head + "Atoms # atomic\n\n1 1 0 0 0\n", "line 14: the section Atoms ends after 1 of 2"},
        {"type out of range", head + "Atoms # atomic\n\n1 1 0 0 0\n2 3 1 1 1\n", "line 17: atom type 3 is not one"},
        {"unknown section", head + "Ellipsoids\n\n1 1\n", "line 14: unknown section"},
        {"same id twice", head + "Atoms # atomic\n\n1 1 0 0 0\n1 1 1 1 1\n", "line 17: atom 1 is given twice"},
        {"unsupported style", head + "Atoms # sphere\n\n1 1 1 1 0 0 0\n2 1 1 1 1 1 1\n",
         "line 16: atom_style sphere is not supported"},
        {"columns of the style", head + "Atoms # charge\n\n1 1 0 0 0\n2 1 0 1 1 1\n", "line 16: atom_style charge needs 6 or 9"},
        {"bad box", "title\n\n1 atoms\n5 0 xlo xhi\n", "line 4: the box has no extent"},
        {"bond to nowhere",
         "title\n\n2 atoms\n1 bonds\n1 atom types\n\nAtoms # full\n\n1 1 1 0 0 0 0\n2 1 1 0 1 1 1\n\nBonds\n\n1 1 1 7\n",
         "line 14: the bond joins atoms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File("bad.data");
        WriteText(file, c.text);
        TMainModel model;
        std::string error;
        EXPECT_FALSE(TLammpsData::Read(file, model, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
}

TEST(LammpsData, AFailedOpenShowsTheLineAndKeepsTheStructure)
{
    ScopedUserHome home;
    TempDir dir;
    const std::string file = dir.File("broken.data");
    WriteText(file, "title\n\n1 atoms\n1 atom types\n\nAtoms\n\n1 1 0 0\n");
    ScopedRecording recording;
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("C"));
    EXPECT_FALSE(OpenFile(file, model));
    EXPECT_EQ(model.GetAtomCount(), 1);
    ASSERT_FALSE(recording.messages.empty());
    EXPECT_NE(recording.messages.back().text.find("line 8"), std::string::npos) << recording.messages.back().text;
}

} // namespace
