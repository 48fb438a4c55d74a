/*
 * Tests how a TParamCommon2 set is bound to fake UI controls. InitUI fills the controls and
 * attaches change handlers that call SetFromUI, and SetToUI pushes each stored value into its
 * control according to the control's kind. The user's edits flow back into the set, and enabling a
 * control carries its label along. BoundSet builds one item for each control kind plus one unbound
 * item, and Init must run before edits can reach the set. Unbound controls and bad indices produce
 * error messages, captured through ScopedRecording.
 */
#include "solvers/FakeParamControl.h"
#include "solvers/ParamCommon2.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

using Kind = EParamControlKind;

// A set with one control of each kind, the user's edits going into the set.
struct BoundSet {
    FakeParamControl check{Kind::CheckBox};
    FakeParamControl edit{Kind::Edit};
    FakeParamControl editable{Kind::EditableCombo};
    FakeParamControl list{Kind::ListCombo};
    FakeParamControl memo{Kind::Memo};
    FakeParamLabel editLabel{"Title:"};
    // Item indices follow Add order: Opt 0, Title 1, Basis 2, Method 3, Geom 4, Hidden 5. Later
    // checks rely on them: the memo is at 4, and index 5 is bound to nothing.
    TParamCommon2 set;

    BoundSet()
    {
        set.Add("Opt", true, "optimise", kParamPortable, nullptr, &check);
        set.Add("Title", "water", {}, "", kParamPortable, &editLabel, &edit);
        set.Add("Basis", "6-31G", {"STO-3G", "6-31G"}, "basis set", kParamPortable, nullptr, &editable);
        set.Add("Method", "HF", {"HF", "MP2"}, "", kParamPortable, nullptr, &list);
        // The memo's value separates lines with CR LF; SetToUI is expected to split it into the
        // lines {"C", "O"}.
        set.Add("Geom", "C\r\nO", {}, "", kParamPortable, nullptr, &memo);
        set.Add("Hidden", "h");
    }
    void Init()
    {
        // The handler given here forwards each control change to SetFromUI. A control that already
        // holds a handler keeps its own, as the ownCalls check below shows.
        set.InitUI([this](IParamControl* control) { set.SetFromUI(control); });
    }
};

TEST(ParamBindingTest, InitUIFillsCombosOnlyWhenTheirEntriesDiffer)
{
    BoundSet b;
    // The editable combo starts with different entries and "6-31G" selected, so InitUI must
    // replace its choices and reselect the entry equal to the old text.
    b.editable.choices = {"X", "6-31G"};
    b.editable.SelectIndex(1);
    // The list combo's entries already equal the item's, so InitUI is expected to leave them alone
    // (zero replacements) and keep the selection.
    b.list.choices = {"HF", "MP2"};
    b.list.SelectIndex(1);
    b.edit.hint = "stale";
    b.Init();

    EXPECT_EQ(b.editable.choices, (std::vector<std::string>{"STO-3G", "6-31G"}));
    EXPECT_EQ(b.editable.selected, 1) << "the entry equal to the old text";
    EXPECT_EQ(b.list.choiceReplacements, 0);
    EXPECT_EQ(b.list.selected, 1) << "an untouched list keeps its selection";
    EXPECT_EQ(b.check.hint, "optimise");
    EXPECT_EQ(b.edit.hint, "");
    EXPECT_EQ(b.editable.hint, "basis set");
    for (const FakeParamControl* c : {&b.check, &b.edit, &b.editable, &b.list, &b.memo})
        EXPECT_TRUE(c->HasChangeHandler());

    BoundSet other;
    other.editable.choices = {"X"};
    other.editable.SelectIndex(0);
    int ownCalls = 0;
    other.edit.handler = [&ownCalls](IParamControl*) { ++ownCalls; };
    other.Init();
    EXPECT_EQ(other.editable.selected, 0) << "the first entry when the old text is gone";
    EXPECT_EQ(other.editable.text, "STO-3G");
    // Title stays "water" because this edit's own handler ran instead of the forwarding one, so
    // SetFromUI was never called.
    other.edit.Type("typed");
    EXPECT_EQ(ownCalls, 1) << "a control's own handler stays";
    EXPECT_EQ(other.set.GetValStr("Title"), "water");
}

TEST(ParamBindingTest, SetToUIShowsEachValueInItsKindOfControl)
{
    BoundSet b;
    b.Init();
    b.set.SetToUI();
    EXPECT_TRUE(b.check.checked);
    EXPECT_EQ(b.edit.text, "water");
    EXPECT_EQ(b.editable.selected, 1);
    EXPECT_EQ(b.list.selected, 0);
    EXPECT_EQ(b.memo.lines, (std::vector<std::string>{"C", "O"}));
    // IsUpdated reports whether the stored values and the controls disagree; right after SetToUI
    // they agree.
    EXPECT_FALSE(b.set.IsUpdated());

    b.set.SetVal("Opt", false);
    b.set.SetVal("Basis", "cc-pVDZ");
    b.set.SetVal("Method", "CCSD");
    b.set.SetVal("Geom", "");
    // SetVal without the third argument changes only the stored value, so the controls differ
    // until the next SetToUI.
    EXPECT_TRUE(b.check.checked) << "no push, no change";
    EXPECT_TRUE(b.set.IsUpdated());
    b.set.SetToUI();
    EXPECT_FALSE(b.check.checked);
    EXPECT_EQ(b.editable.text, "cc-pVDZ") << "an editable combo takes a value that is not an entry as text";
    EXPECT_EQ(b.editable.selected, 1);
    // "CCSD" is not an entry of the list combo, which holds no free text, so nothing is selected
    // (-1).
    EXPECT_EQ(b.list.selected, -1);
    EXPECT_TRUE(b.memo.lines.empty());

    // Passing true as the third argument pushes the new value to the bound control at once.
    b.set.SetVal("Title", "pushed", true);
    b.set.SetVal("Basis", "STO-3G", true);
    EXPECT_EQ(b.edit.text, "pushed");
    EXPECT_EQ(b.editable.selected, 0);
}

TEST(ParamBindingTest, TheUsersEditsGoIntoTheSet)
{
    BoundSet b;
    b.Init();
    b.set.SetToUI();
    b.check.Tick(false);
    b.edit.Type("ice");
    b.editable.Type("def2-TZVP");
    b.list.Pick(1);
    // The empty middle line is kept, giving two CR LF pairs in a row in the stored value.
    b.memo.TypeLines({"H", "", "H"});
    EXPECT_EQ(b.set.GetValStr("Opt"), "FALSE");
    EXPECT_EQ(b.set.GetValStr("Title"), "ice");
    EXPECT_EQ(b.set.GetValStr("Basis"), "def2-TZVP");
    EXPECT_EQ(b.set.GetValStr("Method"), "MP2");
    EXPECT_EQ(b.set.GetValStr("Geom"), "H\r\n\r\nH");
    EXPECT_FALSE(b.set.IsUpdated());
    EXPECT_EQ(b.edit.text, "ice");

    // Writing the control directly does not fire its handler, so the set stays out of step until
    // SetFromUI is called for that control.
    b.edit.text = "not yet taken";
    EXPECT_TRUE(b.set.IsUpdated());
    b.set.SetFromUI(&b.edit);
    EXPECT_FALSE(b.set.IsUpdated());
}

TEST(ParamBindingTest, UnboundControlsAndBadIndicesAreReported)
{
    BoundSet b;
    FakeParamControl stranger(Kind::Edit);
    ScopedRecording user;
    b.set.SetFromUI(&stranger);
    // Index 6 is one past the last item and -1 lies below the range, so each reports "Invalid
    // idx". Index 5 is the unbound Hidden item, which shows nothing and reports nothing.
    b.set.SetToUIEach(6);
    b.set.SetToUIEach(-1);
    b.set.SetToUIEach(5); // bound to nothing: nothing to show
    // Hidden has no control, so changing its enabling reports "Invalid Component". GetItem(6) then
    // adds the fifth message.
    b.set.ChangeEnabled("Hidden", false);
    EXPECT_EQ(b.set.GetItem(6), nullptr);
    std::vector<std::string> texts;
    for (const RUserMessage& m : user.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ERROR: Invalid Component", "ERROR: Invalid idx", "ERROR: Invalid idx",
                                               "ERROR: Invalid Component", "ERROR: Invalid idx"}));
    EXPECT_EQ(b.set.CompToIdx(&stranger), -1);
    EXPECT_EQ(b.set.CompToIdx(&b.memo), 4);
}

TEST(ParamBindingTest, EnablingFollowsControlsAndTheirLabels)
{
    BoundSet b;
    EXPECT_TRUE(b.set.CheckEnabled("Title"));
    // An item without a control counts as disabled.
    EXPECT_FALSE(b.set.CheckEnabled("Hidden"));
    b.set.ChangeEnabled("Title", false);
    EXPECT_FALSE(b.edit.enabled);
    EXPECT_FALSE(b.editLabel.enabled);
    EXPECT_FALSE(b.set.CheckEnabled("Title"));

    b.edit.enabled = true;
    // EnableLabel copies each control's enabled state to its label, so the label follows a control
    // that was changed directly.
    b.set.EnableLabel();
    EXPECT_TRUE(b.editLabel.enabled);
    b.edit.enabled = false;
    b.set.EnableLabel();
    EXPECT_FALSE(b.editLabel.enabled);
}

} // namespace
