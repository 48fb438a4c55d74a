#include "model/RegisteredGroups.h"
#include "support/NamingInteraction.h"

#include <gtest/gtest.h>

namespace {

using Indices = std::vector<int>;
using Texts = std::vector<std::string>;

class RegisteredGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRegisteredGroups::Clear();
        for (int i = 0; i < 6; ++i) model.m_Atoms.Add(RAtom::Create("C", i, 0, 0));
        model.m_Atoms.Add(RAtom::Create("O", 6, 0, 0));
    }
    void TearDown() override { TRegisteredGroups::Clear(); }
    void Select(const Indices& atoms)
    {
        model.ClearMultiSelect();
        for (const int i : atoms) model.SetMultiSelect(i, true);
    }
    TModel model;
};

TEST_F(RegisteredGroupsTest, RegistersTheSelectionUnderTheFormula)
{
    ScopedNaming user;
    Select({6, 0, 1});
    ASSERT_TRUE(TRegisteredGroups::RegisterSelected(model));
    EXPECT_EQ(user.asked.front(), "Enter new group name / Group name / C2O");
    ASSERT_EQ(TRegisteredGroups::GetCount(), 1);
    EXPECT_EQ(TRegisteredGroups::GetName(0), "C2O");
    EXPECT_EQ(TRegisteredGroups::GetIndices(0).ToArray(), (Indices{6, 0, 1}));
    EXPECT_EQ(TRegisteredGroups::Caption(0), "C2O (3 atoms)");
    EXPECT_EQ(user.Texts(), Texts{"Successfully registered group C2O."});

    Select({}); // a copy was kept
    EXPECT_EQ(TRegisteredGroups::GetIndices(0).GetCount(), 3);
    EXPECT_FALSE(TRegisteredGroups::RegisterSelected(model));
    EXPECT_EQ(user.Texts().back(), "Select atoms.");
}

TEST_F(RegisteredGroupsTest, NamesBreakingTheRulesAreRefused)
{
    struct Case {
        std::optional<std::string> name;
        std::string message; // empty: nothing shown (Cancel)
    };
    const Case cases[] = {
        {"Other", "This name cannot be used."},   {"System", "This name cannot be used."},
        {"a[1]", "Invalid group name."},          {"b]", "Invalid group name."},
        {"", "Invalid group name."},              {"taken", "This name has already been registered."},
        {std::nullopt, ""},
    };
    TRegisteredGroups::Add("taken", {0});
    Select({1, 2});
    for (const Case& c : cases) {
        ScopedNaming user;
        user.values = {c.name};
        EXPECT_FALSE(TRegisteredGroups::RegisterSelected(model)) << c.message;
        EXPECT_EQ(user.Texts(), c.message.empty() ? Texts{} : Texts{c.message});
    }
    EXPECT_EQ(TRegisteredGroups::GetCount(), 1);
}

TEST_F(RegisteredGroupsTest, RecallSkipsAtomsThatNoLongerExist)
{
    TRegisteredGroups::Add("g", {5, 1, 6, 3});
    model.DeleteAtom(4); // 7 atoms -> 6: index 6 is gone
    model.DeleteAtom(4); // -> 5: index 5 is gone
    Select({0});
    ASSERT_TRUE(TRegisteredGroups::Recall(0, model));
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{1, 3}));

    ScopedRecording user;
    EXPECT_FALSE(TRegisteredGroups::Recall(1, model));
    EXPECT_FALSE(TRegisteredGroups::Recall(-1, model));
    ASSERT_EQ(user.messages.size(), 2u);
    EXPECT_EQ(user.messages[0].text, "Internal error: MenuItem.Tag out of range");
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{1, 3}));
}

TEST_F(RegisteredGroupsTest, DeleteAsksAndRemovesNameAndIndicesTogether)
{
    TRegisteredGroups::Add("a", {0});
    TRegisteredGroups::Add("b", {1, 2});
    ScopedNaming user;
    user.answers = {EMsgResult::No, EMsgResult::Yes};
    EXPECT_FALSE(TRegisteredGroups::Delete(0));
    EXPECT_EQ(TRegisteredGroups::GetCount(), 2);
    EXPECT_TRUE(TRegisteredGroups::Delete(0));
    ASSERT_EQ(TRegisteredGroups::GetCount(), 1);
    EXPECT_EQ(TRegisteredGroups::GetName(0), "b");
    EXPECT_EQ(TRegisteredGroups::GetIndices(0).ToArray(), (Indices{1, 2}));
    EXPECT_EQ(user.Texts(), (Texts{"Are you sure you want to delete a?", "Are you sure you want to delete a?",
                                   "Deleted a"}));
    EXPECT_EQ(user.messages[0].buttons, EMsgButtons::YesNo);
}

TEST_F(RegisteredGroupsTest, CatAndTransposeInterleavesInPickedOrder)
{
    TRegisteredGroups::Add("A", {0, 1, 2});
    TRegisteredGroups::Add("B", {10, 11, 12});
    TRegisteredGroups::Add("short", {7});
    ScopedNaming user;
    user.values = {"AB", "BA"};
    ASSERT_TRUE(TRegisteredGroups::CatAndTranspose({0, 1}));
    ASSERT_TRUE(TRegisteredGroups::CatAndTranspose({1, 0}));
    EXPECT_EQ(user.asked.front(), "Enter new group name / Group name / Untitled");
    EXPECT_EQ(TRegisteredGroups::GetIndices(3).ToArray(), (Indices{0, 10, 1, 11, 2, 12}));
    EXPECT_EQ(TRegisteredGroups::GetIndices(4).ToArray(), (Indices{10, 0, 11, 1, 12, 2}));

    user.messages.clear();
    EXPECT_FALSE(TRegisteredGroups::CatAndTranspose({0}));
    EXPECT_FALSE(TRegisteredGroups::CatAndTranspose({0, 2}));
    EXPECT_EQ(user.Texts(), (Texts{"Select more than one group",
                                   "ERROR: Numbers of atoms of selected groups do not match."}));
    EXPECT_EQ(TRegisteredGroups::GetCount(), 5);
}

} // namespace
