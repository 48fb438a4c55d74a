/*
 * Exercises the geometry commands of the edit menu: stretching a bond, bending an angle and
 * turning a dihedral, with the prompt each raises, the atoms it moves and the undo snapshot it
 * leaves. Each test loads a structure into the session's shared model, sets marks, queues typed
 * answers in the recording user, calls a command, then compares positions, messages and the undo
 * count. A table of rejected calls checks that a refused command leaves the model byte for byte
 * unchanged, with nothing highlighted and no snapshot. The last tests cover the highlighting
 * helpers and the reseating of a terminal atom's bond when its element changes.
 */
#include "support/EditSession.h"

namespace {

using EditGeometryTest = EditSession;

// Shorthand for an atom's position by index, used to compare an edited model with its copy taken
// before the edit.
RVector3 Position(const TMainModel& m, int i) { return m.m_Atoms[i].GetPosition(); }

TEST_F(EditGeometryTest, StretchingEthaneMovesTheMethylOfMarkedAtomZeroAsAWhole)
{
    model = Ethane();
    const TMainModel original = model;
    // Atom 1 becomes mark zero, and the moved set below shows that the stretch carries atom 1's
    // side.
    Mark({1, 0});
    user.values.push_back("2.0");
    ASSERT_TRUE(TEditMenu::SetLengthC());
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].caption, "Change Distance");
    EXPECT_EQ(user.asked[0].prompt, "Enter Distance [A]");
    // The default offered is the current distance of the two marked atoms.
    EXPECT_EQ(user.asked[0].defaultValue, "1.54");
    EXPECT_NEAR(model.GetAtomDistance(0, 1), 2.0, 1e-12);
    // From 1.54 to 2.0 the bond grows by 0.46, all along x, so atom 1 and hydrogens 5, 6 and 7
    // shift together while atom 0's side stays exactly in place.
    const RVector3 shift{0.46, 0, 0};
    for (int i : {1, 5, 6, 7}) EXPECT_TRUE(Position(model, i).IsSimilarTo(Position(original, i) + shift, 1e-12)) << i;
    for (int i : {0, 2, 3, 4}) EXPECT_TRUE(Position(model, i).IsSame(Position(original, i))) << i;
    // The highlighting used while asking must be cleared once the command ends.
    EXPECT_TRUE(model.m_iActivated.Empty());
    EXPECT_EQ(model.GetSelectedAtom(0), 1); // marks as they were
    // One successful edit leaves exactly one undo snapshot.
    EXPECT_EQ(TEditHistory::GetUndoCount(), 1);
}

TEST_F(EditGeometryTest, StretchingInsideARingMovesEverythingButMarkedAtomOne)
{
    model = CarbonRing();
    TGroup<int> side;
    // Even in a ring, splitting at the 0–1 bond gives atom 0's side five atoms, none of them atom
    // 1, so the stretch moves those five and keeps atom 1 fixed.
    EXPECT_EQ(model.SplitAtoms(0, 1, side), 5);
    EXPECT_EQ(side.IndexOf(1), -1);
    const TMainModel original = model;
    // Called on the model directly, bypassing the menu and its prompt.
    model.SetIntraLength(0, 1, 2.0);
    EXPECT_NEAR(model.GetAtomDistance(0, 1), 2.0, 1e-12);
    EXPECT_TRUE(Position(model, 1).IsSame(Position(original, 1)));
    // The rest of the ring moved rigidly.
    EXPECT_NEAR(model.GetAtomDistance(2, 5), original.GetAtomDistance(2, 5), 1e-12);
    // Atom 3 is on the moved side, so it must have left its place.
    EXPECT_FALSE(Position(model, 3).IsSame(Position(original, 3)));
}

TEST_F(EditGeometryTest, AnglesAndDihedralsReachTheirTargets)
{
    // Targets include negative values, zero and a value near 180, so the sign and wrap-around of
    // the dihedral are both exercised.
    const double targets[] = {-170.0, -60.0, 0.0, 45.0, 90.0, 179.0};
    for (const double t : targets) {
        TMainModel m = Ethane();
        ASSERT_TRUE(m.SetIntraDihedral(2, 0, 1, 5, t));
        EXPECT_NEAR(m.GetAtomDihedral(2, 0, 1, 5), t, 1e-9) << t;
        // Only C0's side turned: C1's hydrogens stay.
        EXPECT_TRUE(Position(m, 6).IsSame(Position(Ethane(), 6)));
    }
    for (const double a : {60.0, 100.0, 150.0, 180.0}) {
        TMainModel m = Ethane();
        ASSERT_TRUE(m.SetIntraAngle(2, 0, 1, a));
        EXPECT_NEAR(m.GetAtomAngle(2, 0, 1), a, 1e-9) << a;
        // Bending the angle must keep the 0–2 bond length.
        EXPECT_NEAR(m.GetAtomDistance(0, 2), Ethane().GetAtomDistance(0, 2), 1e-12);
    }
    // A straight angle can still be bent.
    TMainModel line = BuildMolecule({{"C", {0, 0, 0}}, {"C", {1.5, 0, 0}}, {"C", {3.0, 0, 0}}});
    // Three collinear carbons make a 180° angle at atom 1, where the atoms alone fix no bending
    // plane; the command must still reach 120°.
    ASSERT_TRUE(line.SetIntraAngle(0, 1, 2, 120.0));
    EXPECT_NEAR(line.GetAtomAngle(0, 1, 2), 120.0, 1e-9);
}

TEST_F(EditGeometryTest, GeometryCommandsCheckAtomsAndValues)
{
    struct Case {
        TMainModel structure;
        std::vector<int> marks;
        std::function<bool()> command;
        // An empty optional makes the prompt return no value; that row expects the command to fail
        // without any message.
        std::optional<std::string> typed;
        std::string message; // empty: no message
    };
    const Case cases[] = {
        {BuildMolecule({{"C", {0, 0, 0}}}), {0}, TEditMenu::SetLengthC, "1",
         "The number of atoms must be larger than one for this function."},
        {Ethane(), {0}, TEditMenu::SetLengthC, "1", "Select Two Atoms"},
        {Ethane(), {0, 1}, TEditMenu::SetAngleC, "1", "Select Three Atoms"},
        {Ethane(), {0, 1, 2}, TEditMenu::SetDihedralC, "1", "Select Four Atoms"},
        {Ethane(), {0, 1}, TEditMenu::SetLengthC, "abc", "Enter vaild value"},
        {Ethane(), {0, 1}, TEditMenu::SetLengthC, "-1.5", "Enter vaild value"},
        {Ethane(), {2, 0, 1, 5}, TEditMenu::SetDihedralC, "x", "Enter valid value"},
        {Ethane(), {0, 1}, TEditMenu::SetLengthC, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        model = c.structure;
        model.ClearSelectedAtom();
        // Marks are applied from the last entry to the first, so the first listed atom is set
        // last.
        for (auto it = c.marks.rbegin(); it != c.marks.rend(); ++it) model.SetSelectedAtom(*it);
        // Serialised bytes of the whole model, so any change to atoms, bonds or marks shows as a
        // difference.
        const std::vector<uint8_t> before = Snapshot(model);
        user.messages.clear();
        user.values = {c.typed};
        EXPECT_FALSE(c.command()) << c.message;
        EXPECT_EQ(Snapshot(model), before);
        EXPECT_TRUE(model.m_iActivated.Empty());
        // A refused command must not push an undo snapshot.
        EXPECT_EQ(TEditHistory::GetUndoCount(), 0);
        if (c.message.empty()) {
            EXPECT_TRUE(user.messages.empty());
        } else {
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text, c.message);
        }
    }
}

TEST_F(EditGeometryTest, TheMovingAtomsAreHighlightedWhileTheValueIsAsked)
{
    model = Ethane();
    Mark({0, 1, 5});
    std::vector<int> shownWhileAsking;
    // Records the highlighted atoms at the moment the value is asked, then answers 100 degrees.
    struct Peek : RecordingInteraction {
        TMainModel* model;
        std::vector<int>* seen;
        std::optional<std::string> AskValue(const std::string&, const std::string&, const std::string&) override
        {
            *seen = model->m_iActivated.ToArray();
            return "100";
        }
    } peek;
    peek.model = &model;
    peek.seen = &shownWhileAsking;
    // Swapped in only for this one command and restored straight after, because peek is a local of
    // this test.
    TMessage::SetInteraction(&peek);
    ASSERT_TRUE(TEditMenu::SetAngleC());
    TMessage::SetInteraction(&user);
    std::sort(shownWhileAsking.begin(), shownWhileAsking.end());
    // Marks 0, 1 and 5 bend the angle at atom 1; atom 0 with its hydrogens 2, 3 and 4 is the
    // moving side, and exactly those are highlighted.
    EXPECT_EQ(shownWhileAsking, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_TRUE(model.m_iActivated.Empty());
    EXPECT_NEAR(model.GetAtomAngle(0, 1, 5), 100.0, 1e-9);

    model.SetMultiSelect(7, true);
    EXPECT_TRUE(model.ActivateAtoms());
    EXPECT_EQ(model.m_iActivated, TGroup<int>{7});
    model.ClearMultiSelect();
    model.ClearSelectedAtom();
    // With neither a multi-selection nor marks, ActivateAtoms reports false and highlights
    // nothing.
    EXPECT_FALSE(model.ActivateAtoms());
    EXPECT_TRUE(model.m_iActivated.Empty());
    model.SetMultiSelect(0, true);
    // The WithH variant adds the hydrogens bonded to each selected atom, so carbon 0 brings in 2,
    // 3 and 4.
    model.ActivateAtomsWithH();
    EXPECT_EQ(model.m_iActivated, (TGroup<int>{0, 2, 3, 4}));
}

TEST_F(EditGeometryTest, ChangingTerminalHydrogenReseatsItsBondOnlyWhenItWasNearTheOldLength)
{
    model = Methane();
    // Read before the change, because the expected new length is this radius plus the chlorine
    // radius.
    const double carbon = model.m_Atoms[0].GetCovalentRadius();
    model.ChangeAtomElement(1, "Cl");
    EXPECT_EQ(model.m_Atoms[1].GetElement(), "Cl");
    EXPECT_NEAR(model.GetAtomDistance(0, 1), carbon + model.m_Atoms[1].GetCovalentRadius(), 1e-12);
    // The reseated atom stays on the (1, 1, 1) direction; only its distance changed.
    EXPECT_NEAR(RVector3::GetAngleBetween(Position(model, 1), RVector3{1, 1, 1}), 0.0, 1e-12);

    TMainModel far = Methane();
    far.m_Atoms[2].SetPosition(RVector3{0, 0, 2.5}); // still bonded, 1.4 off the C-H length
    far.ChangeAtomElement(2, "Cl");
    // Far from the old bond length, the atom keeps its place even though its element changed, and
    // the model is still marked modified.
    EXPECT_TRUE(Position(far, 2).IsSame(RVector3{0, 0, 2.5}));
    EXPECT_TRUE(far.IsModified());
}

} // namespace
