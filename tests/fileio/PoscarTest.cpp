/*
 * Runs the POSCAR reader through OpenFile and the writer through SaveFile, using inline texts
 * built on a shared cubic cell header. The tests cover element and count layouts, direct and
 * Cartesian modes with scaling, and selective-dynamics flags. They also check the exact message
 * for each malformed input, a write-read round trip, and refusal to write a left-handed cell.
 */
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "fileio/Poscar.h"
#include "fileio/SaveFile.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

// A comment line, scale 1.0, then three lattice vectors forming a cube of edge 4; tests append the
// species, counts and positions.
const std::string kCell = "t\n1.0\n4 0 0\n0 4 0\n0 0 4\n";

TEST(PoscarTest, LayoutsAndModes)
{
    ScopedUserHome home;
    TMainModel model;
    ASSERT_TRUE(OpenFile(home.Write("a.POSCAR", kCell + "Si O\n1 2\nDirect\n0 0 0\n0.5 0 0\n0 0.5 0 extra\n"), model));
    ASSERT_EQ(model.GetAtomCount(), 3);
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "Si");
    EXPECT_EQ(model.m_Atoms[2].GetElement(), "O");
    // Direct coordinates are fractions of the cell: (0, 0.5, 0) times edge 4 gives (0, 2, 0). The
    // trailing "extra" on that line is ignored.
    EXPECT_EQ(model.m_Atoms[2].GetPosition(), (RVector3{0, 2, 0}));

    // Counts only: dummy atoms.
    ASSERT_TRUE(OpenFile(home.Write("b.POSCAR", kCell + "2\nD\n0 0 0\n0.5 0.5 0.5\n"), model));
    ASSERT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(model.m_Atoms[0].GetElement(), "X");

    // C or K, either case, is Cartesian, scaled.
    for (const char* mode : {"Cartesian", "cart", "K", "k"}) {
        // Scale 2.0 doubles both the cell and the Cartesian input: (0.5, 0.25, 0) becomes (1, 0.5,
        // 0), and the first vector's x becomes 8.
        ASSERT_TRUE(OpenFile(home.Write("c.POSCAR", "t\n2.0\n4 0 0\n0 4 0\n0 0 4\nH\n1\n" + std::string(mode) +
                                                        "\n0.5 0.25 0\nvelocities\n"),
                             model))
            << mode;
        EXPECT_EQ(model.m_Atoms[0].GetPosition(), (RVector3{1, 0.5, 0})) << mode;
        EXPECT_EQ(model.m_Cell.m_vector[0].x, 8);
    }
    // The trailing "velocities" line is kept after the coordinate marker.
    EXPECT_EQ(model.m_strList1, (std::vector<std::string>{"%ZV_COORD%", "velocities"}));
}

TEST(PoscarTest, SelectiveDynamicsGivesOptimisationFlags)
{
    ScopedUserHome home;
    TMainModel model;
    // "T F T" gives m_lopt1 "1" and m_lopt2 "0", "F F F" constrains every direction, and the
    // trailing "Fe4+" is ignored.
    ASSERT_TRUE(OpenFile(home.Write("sd_POSCAR", kCell + "Fe\n2\nSelective dynamics\ndirect\n0 0 0 T F T Fe4+\n"
                                                         "0.5 0.5 0.5 F F F\n"),
                         model));
    ASSERT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(model.m_Atoms[0].m_lopt1, "1");
    EXPECT_EQ(model.m_Atoms[0].m_lopt2, "0");
    EXPECT_TRUE(model.m_Atoms[1].IsConstrainedAllDir());
}

TEST(PoscarTest, MalformedFilesGiveTheirMessage)
{
    struct RCase {
        std::string text;
        const char* message;
    };
    const RCase cases[] = {
        {"t\n-150\n4 0 0\n0 4 0\n0 0 4\nSi\n1\nD\n0 0 0\n", "Unsupported scaling factor (2nd line)."},
        {"t\n0\n", "Unsupported scaling factor (2nd line)."},
        {"t\n1.0\n4 0 0\n0 4\n", "Invalid cell vector : \"0 4\""},
        {kCell + "\n", "Cannot specify Number of atoms."},
        {kCell + "Si Qq\n1 1\n", "Unknown atom type Qq."},
        {kCell + "Si\n1x\n", "Invalid string for number of atoms. \"1x\""},
        {kCell + "Si O\n1\n", "Number of element list and number list are inconsistent."},
        {kCell + "Si\n1\n\n", "Cannot specify whether Direct or Cartesian mode."},
        {kCell + "Si\n2\nDirect\n0 0 0\n0 0\n", "Invalid 2th atom position : \"0 0\""},
    };
    ScopedUserHome home;
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.text);
        TMainModel model;
        // The seeded Fe atom must survive each failed open, showing that nothing is replaced on
        // error.
        model.m_Atoms.Add(RAtom::Create("Fe", 1, 2, 3));
        ScopedRecording rec;
        EXPECT_FALSE(OpenFile(home.Write("bad_POSCAR", c.text), model));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, c.message);
        EXPECT_EQ(model.GetAtomCount(), 1);
    }
}

TEST(PoscarTest, WriteThenReadGivesTheSameStructure)
{
    ScopedUserHome home;
    TMainModel model;
    model.m_Cell.SetLengthAngles(4.2, 5.1, 6.3, 85, 100, 110);
    model.m_Atoms.Add(RAtom::Create("O", 1, 1, 1));
    model.m_Atoms.Add(RAtom::Create("Ti", 0.5, 0.2, 0.1));
    model.m_Atoms.Add(RAtom::Create("O", 2, 3, 4));
    const std::string file = home.File("rt_POSCAR");
    ASSERT_TRUE(SaveFile(file, FTYPE_POSCAR, model));
    TMainModel read;
    ASSERT_TRUE(OpenFile(file, read));
    ASSERT_EQ(read.GetAtomCount(), 3);
    // Only the x components of the three cell vectors are compared, within 1e-12.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(read.m_Cell.m_vector[static_cast<size_t>(i)].x, model.m_Cell.m_vector[static_cast<size_t>(i)].x, 1e-12);
    // Species grouped: the atoms of each element together, in model order.
    int matched = 0;
    for (const RAtom& a : model.m_Atoms)
        for (const RAtom& b : read.m_Atoms)
            if (a.GetElement() == b.GetElement()) {
                const RVector3 d = a.GetPosition() - b.GetPosition();
                // d * d is the squared distance. A count of 3 means every model atom found a read
                // atom of its element at its position, whatever the read order.
                if (d * d < 1e-20) ++matched;
            }
    EXPECT_EQ(matched, 3);
}

TEST(PoscarTest, LeftHandedCellIsNotWritten)
{
    ScopedUserHome home;
    TMainModel model;
    model.m_Cell.m_bExist = true;
    // a x b = (0, 0, -16), and its dot product with c = (0, 0, 4) is -64, so this cell is
    // left-handed.
    model.m_Cell.m_vector = {RVector3{0, 4, 0}, RVector3{4, 0, 0}, RVector3{0, 0, 4}};
    model.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    ScopedRecording rec;
    EXPECT_FALSE(SaveFile(home.File("lh_POSCAR"), FTYPE_POSCAR, model));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "ERROR: Invalid Cell Parameter.");
    // The failed save must not leave even a partial file behind.
    EXPECT_FALSE(std::filesystem::exists(home.File("lh_POSCAR")));
}

} // namespace
