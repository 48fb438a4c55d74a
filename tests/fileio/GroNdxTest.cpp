#include "fileio/GroNdx.h"
#include "fileio/GroupIndexFile.h"
#include "model/RegisteredGroups.h"
#include "support/Fixtures.h"
#include "support/NamingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;

TEST(GroNdx, ReadsGroupsAndWarnsOfARepeatedHeader)
{
    TempDir dir;
    // A repeated group collects both blocks; a word that is no number counts as 0.
    WriteText(dir.File("a.ndx"), "[ Protein ]\n  1  2\r\n\n   3 \n[ Water ]\n4\tx 6\n[ Protein ]\n7\n");
    ScopedRecording user;
    TGroNdx ndx;
    ASSERT_TRUE(ndx.Read(dir.File("a.ndx")));
    EXPECT_TRUE(ndx.IsValid());
    ASSERT_EQ(ndx.Groups().size(), 2u);
    EXPECT_EQ(ndx.Groups()[0].name, "Protein");
    EXPECT_EQ(ndx.Groups()[0].numbers, (Numbers{1, 2, 3, 7}));
    EXPECT_EQ(ndx.Groups()[1].numbers, (Numbers{4, 0, 6}));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "WARNING: Group [Protein] found multiple times.");
}

TEST(GroNdx, NumbersBeforeAnyHeaderOrAMissingFileAreInvalid)
{
    TempDir dir;
    for (const std::string text : {"1 2 3\n[ A ]\n4\n", "[A]\n1\n"}) {
        WriteText(dir.File("bad.ndx"), text);
        TGroNdx ndx;
        EXPECT_FALSE(ndx.Read(dir.File("bad.ndx"))) << text;
        EXPECT_FALSE(ndx.IsValid());
    }
    TGroNdx missing;
    EXPECT_FALSE(missing.Read(dir.File("missing.ndx")));
    EXPECT_FALSE(missing.IsValid());
}

TEST(GroNdx, WritesFifteenNumbersALineAndReadsThemBack)
{
    TempDir dir;
    TGroNdx ndx;
    Numbers many;
    for (int i = 1; i <= 17; ++i) many.push_back(i * 100);
    ndx.AddGroup("Many", many);
    ndx.AddGroup("Empty", {});
    ndx.AddGroup("my group", {3});
    ASSERT_TRUE(ndx.Save(dir.File("out.ndx")));
    EXPECT_EQ(ReadText(dir.File("out.ndx")),
              "[ Many ]\n"
              " 100  200  300  400  500  600  700  800  900 1000 1100 1200 1300 1400 1500\n"
              "1600 1700\n"
              "[ Empty ]\n"
              "[ my group ]\n"
              "   3\n");
    TGroNdx back;
    ASSERT_TRUE(back.Read(dir.File("out.ndx")));
    ASSERT_EQ(back.Groups().size(), 3u);
    for (size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(back.Groups()[g].name, ndx.Groups()[g].name);
        EXPECT_EQ(back.Groups()[g].numbers, ndx.Groups()[g].numbers);
    }
}

TEST(GroNdx, ReadsFilesWrittenByGromacs)
{
    TGroNdx small;
    ASSERT_TRUE(small.Read(FixturePath("ndx/lysozyme.ndx")));
    ASSERT_EQ(small.Groups().size(), 2u);
    EXPECT_EQ(small.Groups()[1].name, "Test-Dihedral");
    EXPECT_EQ(small.Groups()[1].numbers, (Numbers{2, 1, 5, 6}));

    TGroNdx large;
    ASSERT_TRUE(large.Read(FixturePath("ndx/OctaneSandwich.ndx")));
    ASSERT_EQ(large.Groups().size(), 9u);
    const Numbers& system = large.Groups()[0].numbers;
    EXPECT_EQ(large.Groups()[0].name, "System");
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(system.front(), 1);
    EXPECT_EQ(system.back(), static_cast<int>(system.size()));
}

class GroupIndexFileTest : public ::testing::Test {
protected:
    void SetUp() override { TRegisteredGroups::Clear(); }
    void TearDown() override { TRegisteredGroups::Clear(); }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < TRegisteredGroups::GetCount(); ++i) names.push_back(TRegisteredGroups::GetName(i));
        return names;
    }
    std::string WriteNdx(const std::string& text)
    {
        WriteText(dir.File("in.ndx"), text);
        return dir.File("in.ndx");
    }
    TempDir dir;
};

TEST_F(GroupIndexFileTest, NumbersBecomeZeroBasedAndSaveLoadRoundTrips)
{
    const std::string file = WriteNdx("[ Ligand ]\n1 5 3\n[ Ion ]\n12\n");
    TRegisteredGroups::Add("old", {0});
    ScopedRecording user;
    ASSERT_TRUE(TGroupIndexFile::Load(file, false)); // replaces without asking
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(Names(), (Texts{"Ligand", "Ion"}));
    EXPECT_EQ(TRegisteredGroups::GetIndices(0).ToArray(), (Numbers{0, 4, 2}));

    TModel model;
    for (int i = 0; i < 3; ++i) model.m_Atoms.Add(RAtom::Create("C", i, 0, 0));
    ASSERT_TRUE(TRegisteredGroups::Recall(0, model));
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Numbers{0, 2}));

    ASSERT_TRUE(TGroupIndexFile::Save(dir.File("out.ndx")));
    EXPECT_EQ(user.messages.back().text, "Successfully saved " + dir.File("out.ndx"));
    EXPECT_EQ(ReadText(dir.File("out.ndx")), "[ Ligand ]\n   1    5    3\n[ Ion ]\n  12\n");
    TRegisteredGroups::Clear();
    ASSERT_TRUE(TGroupIndexFile::Load(dir.File("out.ndx"), false));
    EXPECT_EQ(Names(), (Texts{"Ligand", "Ion"}));
    EXPECT_EQ(TRegisteredGroups::GetIndices(1).ToArray(), (Numbers{11}));
}

TEST_F(GroupIndexFileTest, AskedLoadReplacesMergesOverwritesOrCancels)
{
    const std::string file = WriteNdx("[ A ]\n1 2\n[ New ]\n3\n");
    struct Case {
        std::string what;
        std::deque<EMsgResult> answers;
        bool loaded;
        Texts names;
        Numbers indicesOfA;
    };
    const Case cases[] = {
        {"replace", {EMsgResult::Yes}, true, {"A", "New"}, {0, 1}},
        {"merge, overwrite A", {EMsgResult::No, EMsgResult::Yes}, true, {"A", "B", "New"}, {0, 1}},
        {"merge, keep A", {EMsgResult::No, EMsgResult::No}, true, {"A", "B", "New"}, {9}},
        {"cancel first question", {EMsgResult::Cancel}, false, {"A", "B"}, {9}},
        {"cancel overwrite", {EMsgResult::No, EMsgResult::Cancel}, false, {"A", "B"}, {9}},
    };
    for (const Case& c : cases) {
        TRegisteredGroups::Clear();
        TRegisteredGroups::Add("A", {9});
        TRegisteredGroups::Add("B", {8});
        ScopedRecording user;
        user.answers = c.answers;
        EXPECT_EQ(TGroupIndexFile::Load(file, true), c.loaded) << c.what;
        EXPECT_EQ(Names(), c.names) << c.what;
        EXPECT_EQ(TRegisteredGroups::GetIndices(0).ToArray(), c.indicesOfA) << c.what;
        EXPECT_EQ(user.messages.back().text == "Successfully loaded " + file, c.loaded) << c.what;
    }
}

TEST_F(GroupIndexFileTest, UnreadableFilesAndNothingToSaveChangeNothing)
{
    TRegisteredGroups::Add("keep", {1});
    ScopedRecording user;
    EXPECT_FALSE(TGroupIndexFile::Load(WriteNdx("5 6\n[ A ]\n1\n"), true));
    EXPECT_FALSE(TGroupIndexFile::Load(dir.File("missing.ndx"), false));
    EXPECT_EQ(Names(), Texts{"keep"});
    ASSERT_EQ(user.messages.size(), 2u);
    EXPECT_EQ(user.messages[0].text, "ERROR: Cannot read the index file " + dir.File("in.ndx"));

    TRegisteredGroups::Clear();
    EXPECT_FALSE(TGroupIndexFile::Save(dir.File("none.ndx")));
    EXPECT_EQ(user.messages.back().text, "No registered group.");
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ndx")));
}

} // namespace
