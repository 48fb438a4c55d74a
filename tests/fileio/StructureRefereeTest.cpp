// Every MOL, SD, MOL2 and PDB fixture through the open dispatcher against
// what Open Babel reads from the same file.
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/OpenBabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr double kCoordinateTolerance = 1e-3; // Open Babel's SD output keeps four decimals

// Dummy atoms and virtual sites: ours are "X" and "Lp", Open Babel's "*".
int NumberOf(const RAtom& atom) { return atom.IsDummy() ? 0 : std::max(0, atom.GetNumber()); }

// Without element columns the atom name tells the element, and names such
// as CA, CD, NE, NA are read differently: here by residue (carbon, nitrogen
// in amino acids, the ions Ca, Na in residues such as NA+), by Open Babel by
// the column the name starts in (calcium in MET of an MD-written file, N for
// a sodium ion). The two then differ only in the second letter.
bool NameReadDifferently(const RAtom& ours, const RAtom& theirs)
{
    const std::string &o = ours.GetElement(), &t = theirs.GetElement();
    const std::string& shorter = o.size() < t.size() ? o : t;
    const std::string& longer = o.size() < t.size() ? t : o;
    return shorter.size() == 1 && longer.size() == 2 && longer[0] == shorter[0] && ours.m_name.starts_with(shorter[0]);
}

// Pairs of one list missing from the other.
size_t Missing(const std::vector<std::pair<int, int>>& from, const std::vector<std::pair<int, int>>& in)
{
    return static_cast<size_t>(std::count_if(
        from.begin(), from.end(), [&](const auto& p) { return !std::binary_search(in.begin(), in.end(), p); }));
}

class StructureReferee : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!OpenBabelPresent()) GTEST_SKIP() << "obabel not installed";
    }
};

TEST_P(StructureReferee, SameAtomsAndBondsAsOpenBabel)
{
    const std::string folder = GetParam();
    const std::vector<std::string> files = FixtureFiles(folder);
    ASSERT_FALSE(files.empty()) << "no fixtures in " << FixturePath(folder);
    ScopedUserHome home;
    for (const std::string& file : files) {
        const std::string ext = std::filesystem::path(file).extension().string().substr(1);
        if (ext != "mol" && ext != "sdf" && ext != "mol2" && ext != "pdb") continue;
        SCOPED_TRACE(file);
        TMainModel model;
        TGroup<TMainModel> frames;
        const bool opened = OpenAnimation(file, model, frames);
        const auto referee = OpenBabelModels(file, ext == "sdf" ? "sdf" : ext);
        ASSERT_TRUE(referee);
        if (referee->empty()) { // a PDB header without atoms
            EXPECT_FALSE(opened);
            continue;
        }
        ASSERT_TRUE(opened);
        const bool pdb = ext == "pdb";
        // A PDB file opens as its first model; the other kinds as every record.
        EXPECT_EQ(frames.GetCount(), pdb ? 1 : static_cast<int>(referee->size()));
        for (int f = 0; f < frames.GetCount(); ++f) {
            const TMainModel& ours = frames[f];
            const TMainModel& theirs = (*referee)[static_cast<size_t>(f)];
            ASSERT_EQ(ours.GetAtomCount(), theirs.GetAtomCount()) << "frame " << f;
            int elementMismatches = 0;
            bool misnamedByReferee = false;
            double worst = 0;
            for (int i = 0; i < ours.GetAtomCount(); ++i) {
                const RAtom &a = ours.m_Atoms[i], &b = theirs.m_Atoms[i];
                if (NumberOf(a) == NumberOf(b)) continue;
                if (pdb && NameReadDifferently(a, b)) misnamedByReferee = true;
                else ++elementMismatches;
                worst = std::max(worst, (ours.m_Atoms[i].GetPosition() - theirs.m_Atoms[i].GetPosition()).Norm());
            }
            EXPECT_EQ(elementMismatches, 0) << "frame " << f;
            EXPECT_LT(worst, kCoordinateTolerance) << "frame " << f;
            const auto ourBonds = BondPairs(ours.m_Bonds), theirBonds = BondPairs(theirs.m_Bonds);
            if (!pdb) {
                EXPECT_EQ(ourBonds, theirBonds) << "frame " << f;
            } else if (!misnamedByReferee) {
                // PDB bonds are perceived residue by residue here; Open Babel
                // adds the CONECT records (ligand and metal links) and keeps
                // alternate locations apart. The two agree on nearly all.
                const size_t differing = Missing(ourBonds, theirBonds) + Missing(theirBonds, ourBonds);
                EXPECT_LE(differing, theirBonds.size() / 20) << "frame " << f;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StructureReferee, ::testing::Values("mol", "sdf", "mol2", "pdb", "large"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
