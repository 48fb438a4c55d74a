// Supercells: atom and bond blocks, the cell, periodic bonds joining the
// right copy; pymatgen's make_supercell as the referee on the CIF fixtures.
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <tuple>

namespace {

using TBondKey = std::tuple<int, int, int, int, int>;

// The same bond written from either end gives one key.
std::set<TBondKey> BondSet(const TModel& m)
{
    // Keys put the lower atom index first; for a bond from an atom to its own image, the
    // orientation whose offset is lexicographically greater is kept, so (0,0,-1,0,0) and
    // (0,0,1,0,0) give one key.
    std::set<TBondKey> keys;
    for (const RBond& b : m.m_Bonds) {
        if (b.m_iAtom1 < b.m_iAtom2 ||
            (b.m_iAtom1 == b.m_iAtom2 && std::array{b.m_iPBCX, b.m_iPBCY, b.m_iPBCZ} >
                                             std::array{-b.m_iPBCX, -b.m_iPBCY, -b.m_iPBCZ}))
            keys.emplace(b.m_iAtom1, b.m_iAtom2, b.m_iPBCX, b.m_iPBCY, b.m_iPBCZ);
        else keys.emplace(b.m_iAtom2, b.m_iAtom1, -b.m_iPBCX, -b.m_iPBCY, -b.m_iPBCZ);
    }
    // The set is as large as the bond list only if no bond is stored twice, in either direction.
    return keys;
}

// An orthogonal 3 × 4 × 5 cell holding an O at (0.5, 0.5, 0.5) with two H bonded to it; positions
// are Cartesian.
TMainModel ThreeAtoms()
{
    TMainModel m;
    m.m_Cell.m_bExist = true;
    m.m_Cell.m_vector = {RVector3{3, 0, 0}, RVector3{0, 4, 0}, RVector3{0, 0, 5}};
    m.m_Atoms.Add(RAtom::Create("O", 0.5, 0.5, 0.5));
    m.m_Atoms.Add(RAtom::Create("H", 1.4, 0.5, 0.5));
    m.m_Atoms.Add(RAtom::Create("H", 0.2, 1.4, 0.5));
    m.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    m.m_Bonds.Add(RBond::Create(0, 2, BOND_SINGLE));
    return m;
}

TEST(SupercellTest, CopiesFollowTheCellAndTheCellGrows)
{
    ScopedUserHome home;
    TMainModel m = ThreeAtoms();
    // A copy taken before the call, for comparing the original block and for the identity check.
    const TMainModel before = m;
    ASSERT_TRUE(m.Supercell(2, 1, 1));
    ASSERT_EQ(m.GetAtomCount(), 6);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(m.m_Atoms[t].GetPosition(), before.m_Atoms[t].GetPosition());
        // Block 1 is block 0 moved by one cell vector a = (3, 0, 0).
        EXPECT_EQ(m.m_Atoms[3 + t].GetPosition(), (before.m_Atoms[t].GetPosition() + RVector3{3, 0, 0}));
    }
    EXPECT_EQ(m.m_Cell.m_vector[0], (RVector3{6, 0, 0}));
    EXPECT_EQ(m.m_Cell.m_vector[1], (RVector3{0, 4, 0}));
    // Bond 2 is the first bond of block 1, so its atom indices are 0-1 moved up by the block size
    // 3.
    EXPECT_EQ(m.m_Bonds[2], RBond::Create(3, 4, BOND_SINGLE));

    // Block order: a fastest, then b, then c.
    TMainModel big = ThreeAtoms();
    ASSERT_TRUE(big.Supercell(2, 3, 2));
    // Block (1, 2, 1) of 2 × 3 × 2 is 1 + 2·(2 + 3·1) = 11, so its O is atom 33, at the origin O
    // plus 1·3, 2·4 and 1·5.
    EXPECT_EQ(big.m_Atoms[3 * (2 * (1 * 3 + 2) + 1)].GetPosition(), (RVector3{0.5 + 3, 0.5 + 8, 0.5 + 5}));

    TMainModel same = ThreeAtoms();
    ASSERT_TRUE(same.Supercell(1, 1, 1));
    // A 1 × 1 × 1 supercell must give the same atoms with zero tolerance and the same bonds in the
    // same order.
    EXPECT_TRUE(same.IsSimilarTo(before, 0));
    EXPECT_EQ(same.m_Bonds.ToArray(), before.m_Bonds.ToArray());
}

TEST(SupercellTest, BadCountsAreRefusedAndChangeNothing)
{
    // Zero and negative counts are refused, and so is 50000 × 50000 × 2 = 5·10⁹ blocks, which
    // exceeds the 32-bit int range.
    for (const std::array<int, 3> counts : {std::array{0, 1, 1}, {1, -2, 1}, {1, 1, 0}, {50000, 50000, 2}}) {
        ScopedRecording rec;
        TMainModel m = ThreeAtoms();
        EXPECT_FALSE(m.Supercell(counts[0], counts[1], counts[2]));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, "Invalid supercell parameters.");
        // A refused call leaves the three atoms and the 3 cell edge as they were.
        EXPECT_EQ(m.GetAtomCount(), 3);
        EXPECT_EQ(m.m_Cell.m_vector[0], (RVector3{3, 0, 0}));
    }
}

TEST(SupercellTest, BondsLeavingTheCellJoinTheNeighbouringCopy)
{
    // A chain along a: each atom bonds to the next cell's copy of itself,
    // and across c to the atom two copies down.
    TMainModel m;
    m.m_Cell.m_bExist = true;
    m.m_Cell.m_vector = {RVector3{1.5, 0, 0}, RVector3{0, 5, 0}, RVector3{0, 0, 5}};
    m.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    m.m_Bonds.Add(RBond::Create(0, 0, BOND_SINGLE, 1, 0, 0));
    m.m_Bonds.Add(RBond::Create(0, 0, BOND_DOUBLE, 0, 0, -2));
    ASSERT_TRUE(m.Supercell(3, 1, 3));
    // 3 × 1 × 3 = 9 blocks, each with copies of both bonds.
    ASSERT_EQ(m.GetBondCount(), 18);
    // Copy (2, 0, 0) bonds to copy (0, 0, 0) of the next supercell along a.
    EXPECT_EQ(m.m_Bonds[2 * 2], RBond::Create(2, 0, BOND_SINGLE, 1, 0, 0));
    // Copy (0,0,0) bonds to copy (1,0,0) inside the supercell, so its offset becomes zero.
    EXPECT_EQ(m.m_Bonds[0], RBond::Create(0, 1, BOND_SINGLE, 0, 0, 0));
    // Copy (0, 0, 1) to copy (0, 0, -1), which is copy (0, 0, 2) one supercell down.
    EXPECT_EQ(m.m_Bonds[2 * 3 + 1], RBond::Create(3, 6, BOND_DOUBLE, 0, 0, -1));
    // Every bond is as long as the one it copies.
    for (const RBond& b : m.m_Bonds) {
        // The far end is atom 2 moved by the supercell vectors; no bond crosses b, so b is left
        // out.
        const RVector3 far = m.m_Atoms[b.m_iAtom2].GetPosition() + m.m_Cell.m_vector[0] * b.m_iPBCX +
                             m.m_Cell.m_vector[2] * b.m_iPBCZ;
        // The single bond spans one original a (1.5) and the double bond spans two original c (2 ×
        // 5 = 10).
        EXPECT_NEAR((far - m.m_Atoms[b.m_iAtom1].GetPosition()).Norm(), b.m_type == BOND_SINGLE ? 1.5 : 10, 1e-12);
    }
}

// Cell rows, the atom count, then the element and Cartesian position of each atom, to 12 decimals,
// for the referee script to read.
std::string StructureText(const TModel& m)
{
    std::string s;
    for (const RVector3& v : m.m_Cell.m_vector)
        s += FormatDecimals(v.x, 12) + " " + FormatDecimals(v.y, 12) + " " + FormatDecimals(v.z, 12) + "\n";
    s += std::to_string(m.GetAtomCount()) + "\n";
    for (const RAtom& a : m.m_Atoms)
        s += a.GetElement() + " " + FormatDecimals(a.GetPosition().x, 12) + " " +
             FormatDecimals(a.GetPosition().y, 12) + " " + FormatDecimals(a.GetPosition().z, 12) + "\n";
    return s;
}

std::string Referee(const std::string& input)
{
    // The input path is quoted, so it can hold blanks; the script's whole output is the result.
    const std::string command = "/usr/bin/python3 " ZELVANE_SOURCE_DIR "/tests/crystal/supercell_referee.py '" + input + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

TEST(SupercellTest, CrystalFixturesMatchPymatgenAndKeepTheirPeriodicBonds)
{
    ScopedUserHome home;
    const std::array<int, 3> counts{2, 3, 1};
    for (const char* name : {"cif/cod_1011031.cif", "cif/cod_2242624.cif", "cif/cod_4003024.cif",
                             "cif/cod_4124049_origin_choice.cif", "cif/cod_1519159_organic.cif"}) {
        SCOPED_TRACE(name);
        TMainModel m;
        ASSERT_TRUE(OpenFile(FixturePath(name), m));
        ASSERT_TRUE(m.m_Cell.m_bExist);
        // Bonds are perceived before copying, so the supercell has periodic bonds to carry over
        // and check.
        m.ConnectBondsAll();
        const std::string given = StructureText(m);
        const int bonds = m.GetBondCount();
        const TMainModel before = m;
        ASSERT_TRUE(m.Supercell(counts[0], counts[1], counts[2]));
        // 2 × 3 × 1 = 6 blocks, each with a copy of every bond.
        EXPECT_EQ(m.GetBondCount(), bonds * 6);

        // Every copy of a bond is as long as the bond, and every copy of an
        // atom has as many bonds as the atom: no bond went to a wrong image.
        const auto length = [](const TModel& model, const RBond& b) {
            const std::array<RVector3, 3>& v = model.m_Cell.m_vector;
            return (model.m_Atoms[b.m_iAtom2].GetPosition() + v[0] * b.m_iPBCX + v[1] * b.m_iPBCY + v[2] * b.m_iPBCZ -
                    model.m_Atoms[b.m_iAtom1].GetPosition())
                .Norm();
        };
        std::vector<int> degree(m.GetAtomCount()), degreeBefore(before.GetAtomCount());
        for (int s = 0; s < m.GetBondCount(); ++s) {
            // Bonds are stored block by block in their original order, so bond s copies bond s %
            // bonds.
            ASSERT_NEAR(length(m, m.m_Bonds[s]), length(before, before.m_Bonds[s % bonds]), 1e-9) << s;
            ++degree[m.m_Bonds[s].m_iAtom1];
            ++degree[m.m_Bonds[s].m_iAtom2];
        }
        for (const RBond& b : before.m_Bonds) {
            ++degreeBefore[b.m_iAtom1];
            ++degreeBefore[b.m_iAtom2];
        }
        // Likewise atom i copies atom i % n, and must keep its number of bonds.
        for (int i = 0; i < m.GetAtomCount(); ++i) ASSERT_EQ(degree[i], degreeBefore[i % before.GetAtomCount()]) << i;
        EXPECT_EQ(BondSet(m).size(), static_cast<size_t>(m.GetBondCount())) << "no bond twice";

        // The referee gets the counts, the original structure and the supercell in one file, and
        // prints "OK" on agreement.
        const std::string input = home.Write("supercell.txt", "2 3 1\n" + given + StructureText(m));
        EXPECT_EQ(Referee(input), "OK\n");
    }
}

} // namespace
