#include "fileio/PartsLibrary.h"
#include "model/Molecule.h"
#include "model/NumberText.h"
#include "support/EditSession.h"

#include <algorithm>

namespace {

using EditCommandsTest = EditSession;

std::string Elements(const TMainModel& m) { return m.GetStrElem(); }

TEST_F(EditCommandsTest, DeletingTheOxygenOfAHydroxyGroupRemovesItsHydrogen)
{
    model = Methanol();
    Mark({1});
    ASSERT_TRUE(TEditMenu::DeleteAtomC());
    EXPECT_EQ(Elements(model), "CHHH");
    EXPECT_EQ(model.GetBondCount(), 3);
    EXPECT_TRUE(user.messages.empty());
    ASSERT_TRUE(TEditMenu::UndoC());
    EXPECT_EQ(Elements(model), "COHHHH");
}

TEST_F(EditCommandsTest, DeletingABranchedAtomAsksFirst)
{
    // Atom 4 is a carbon bonded to three carbons and a hydrogen.
    const TMainModel branched = BuildMolecule({{"C", {1.54, 0, 0}},
                                               {"C", {-0.513, 1.452, 0}},
                                               {"C", {-0.513, -0.726, 1.257}},
                                               {"H", {-0.363, -0.513, -0.889}},
                                               {"C", {0, 0, 0}}});
    for (const EMsgResult answer : {EMsgResult::No, EMsgResult::Yes}) {
        model = branched;
        Mark({4});
        user.messages.clear();
        user.answers = {answer};
        EXPECT_EQ(TEditMenu::DeleteAtomC(), answer == EMsgResult::Yes);
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, "Are you sure you want to delete 5C?");
        EXPECT_EQ(user.messages[0].buttons, EMsgButtons::YesNo);
        EXPECT_EQ(model.GetAtomCount(), answer == EMsgResult::Yes ? 4 : 5);
    }
    EXPECT_EQ(TEditHistory::GetUndoCount(), 1); // only the deletion took a snapshot
}

TEST_F(EditCommandsTest, DeleteAtomEdgeCases)
{
    model = BuildMolecule({{"C", {0, 0, 0}}});
    Mark({0});
    user.answers = {EMsgResult::Yes};
    ASSERT_TRUE(TEditMenu::DeleteAtomC());
    EXPECT_EQ(user.messages.back().text, "Are you sure you want to delete?");
    EXPECT_EQ(model.GetAtomCount(), 0);

    model = Methane();
    model.ClearSelectedAtom();
    EXPECT_FALSE(TEditMenu::DeleteAtomC());
    EXPECT_EQ(user.messages.back().text, "Select atoms to be removed.");

    // A hydrogen goes without a question; the Z-matrix guard stops an atom others refer to.
    model = Methane();
    model.XYZToZMatrixAll(false);
    TEditMenu::Options().bKeepZMatrix = true;
    user.messages.clear();
    Mark({4});
    EXPECT_TRUE(TEditMenu::DeleteAtomC());
    EXPECT_TRUE(user.messages.empty());
    Mark({0});
    user.answers = {EMsgResult::Yes};
    EXPECT_FALSE(TEditMenu::DeleteAtomC());
    EXPECT_EQ(user.messages.back().text, "WARNING: Unable to delete atoms keeping Z-Matrix.");
    EXPECT_EQ(model.GetAtomCount(), 4);
}

TEST_F(EditCommandsTest, DeleteKeyOnAMultiSelectionAsksAndDeletesTheGroup)
{
    model = Ethane();
    for (int i : {5, 1, 6}) model.SetMultiSelect(i, true);
    user.answers = {EMsgResult::Yes};
    ASSERT_TRUE(TEditMenu::PartiallyDeleteC(true));
    EXPECT_EQ(user.messages.back().buttons, EMsgButtons::YesNo);
    EXPECT_EQ(Elements(model), "CHHHH");
    EXPECT_TRUE(model.m_iMultiSelect.Empty());
}

TEST_F(EditCommandsTest, ChangeElementTakesTheSelectorSymbolAndMovesTheMarks)
{
    model = Methane();
    Mark({1, 0});
    ASSERT_TRUE(TEditMenu::ChangeElementC("Cl   17"));
    EXPECT_EQ(Elements(model), "CClHHH");
    EXPECT_NEAR(model.GetAtomDistance(0, 1),
                model.m_Atoms[0].GetCovalentRadius() + model.m_Atoms[1].GetCovalentRadius(), 1e-12);
    EXPECT_EQ(model.GetSelectedAtom(0), 0); // the next pick continues from the carbon
    model.SetMultiSelect(2, true);
    model.SetMultiSelect(3, true);
    ASSERT_TRUE(TEditMenu::ChangeElementC("F    9"));
    EXPECT_EQ(Elements(model), "CClFFH");
}

TEST_F(EditCommandsTest, BondCommandsCycleAndStepDown)
{
    model = Ethane();
    Mark({2, 5});
    ASSERT_TRUE(TEditMenu::AddBondC());
    EXPECT_EQ(model.m_Bonds[model.GetBondIndex(2, 5)].m_type, BOND_SINGLE);
    ASSERT_TRUE(TEditMenu::AddBondC());
    EXPECT_EQ(model.m_Bonds[model.GetBondIndex(2, 5)].m_type, BOND_CONJUGATE);
    TEditMenu::Options().bLowerBondOrder = true;
    ASSERT_TRUE(TEditMenu::DeleteBondC());
    EXPECT_EQ(model.m_Bonds[model.GetBondIndex(2, 5)].m_type, BOND_SINGLE);
    TEditMenu::Options().bLowerBondOrder = false;
    ASSERT_TRUE(TEditMenu::DeleteBondC());
    EXPECT_EQ(model.GetBondIndex(2, 5), -1);
    EXPECT_FALSE(TEditMenu::DeleteBondC()); // no bond: nothing happens
    EXPECT_EQ(TEditHistory::GetUndoCount(), 4);
    model.m_Bonds.DeleteAll();
    ASSERT_TRUE(TEditMenu::RegenerateConnectC());
    EXPECT_EQ(model.GetBondCount(), 7);
}

TEST_F(EditCommandsTest, HydrogenCommandsTakeOneSnapshotEach)
{
    model = Ethane();
    ASSERT_TRUE(TEditMenu::DeleteHydrogenC());
    EXPECT_EQ(Elements(model), "CC");
    EXPECT_FALSE(TEditMenu::DeleteHydrogenC()); // nothing left to delete
    model.XYZToZMatrixAll(false);
    Mark({0});
    ASSERT_TRUE(TEditMenu::AddHOnSelectedAtomC());
    EXPECT_EQ(Elements(model), "CCH");
    ASSERT_TRUE(TEditMenu::AddHAllC());
    EXPECT_EQ(model.GetHydrogenAtomCount(), 6);
    EXPECT_TRUE(TEditHistory::IsEnabled());
    EXPECT_EQ(TEditHistory::GetUndoCount(), 3);
    ASSERT_TRUE(TEditMenu::UndoC());
    EXPECT_EQ(Elements(model), "CCH");
}

TEST_F(EditCommandsTest, CopyPasteCutAndMoveWorkOnTheSelection)
{
    model = Methane();
    model.SetMultiSelect(0, true);
    model.SetMultiSelect(1, true);
    ASSERT_TRUE(TEditMenu::PartiallyCopyC());
    ASSERT_TRUE(TEditMenu::PartiallyPasteC());
    EXPECT_EQ(model.GetAtomCount(), 7);
    EXPECT_EQ(model.m_iMultiSelect, (TGroup<int>{5, 6}));
    EXPECT_TRUE(model.IsBonded(5, 6));
    user.values = {"0 0 3"};
    ASSERT_TRUE(TEditMenu::PartiallyMoveC());
    EXPECT_TRUE(model.m_Atoms[5].GetPosition().IsSimilarTo(RVector3{0, 0, 3}, 1e-12));
    user.values = {"180"};
    ASSERT_TRUE(TEditMenu::PartiallyRotateC()); // about z through the pair's centre
    EXPECT_NEAR(model.m_Atoms[5].GetPosition().x, 0.629, 1e-12);
    ASSERT_TRUE(TEditMenu::PartiallyCutC());
    EXPECT_EQ(model.GetAtomCount(), 5);
    ASSERT_TRUE(TEditMenu::PartiallyPasteC());
    EXPECT_EQ(model.GetAtomCount(), 7);

    model.ClearMultiSelect();
    user.messages.clear();
    EXPECT_FALSE(TEditMenu::PartiallyMoveC());
    EXPECT_EQ(user.messages.back().text, "Select atoms.");
}

TEST_F(EditCommandsTest, OrientationCommands)
{
    model = Ethane();
    Mark({0, 1, 2});
    model.Shift(RVector3{3, -2, 1});
    ASSERT_TRUE(TEditMenu::OrientationSetC());
    EXPECT_TRUE(model.m_Atoms[0].GetPosition().IsSimilarTo(RVector3{}, 1e-12));
    EXPECT_NEAR(model.m_Atoms[1].GetPosition().y, 0.0, 1e-12);
    EXPECT_NEAR(model.m_Atoms[2].GetPosition().z, 0.0, 1e-12);
    EXPECT_GT(model.m_Atoms[2].GetPosition().y, 0.0);

    const TMainModel before = model;
    ASSERT_TRUE(TEditMenu::SwapAxesC(0));
    EXPECT_DOUBLE_EQ(model.m_Atoms[1].GetPosition().y, before.m_Atoms[1].GetPosition().x);
    ASSERT_TRUE(TEditMenu::InvertAxisC(2));
    EXPECT_DOUBLE_EQ(model.m_Atoms[3].GetPosition().z, -before.m_Atoms[3].GetPosition().z);

    const double dihedral = model.GetAtomDihedral(2, 0, 1, 6);
    ASSERT_TRUE(TEditMenu::EnantiomerC());
    EXPECT_NEAR(model.GetAtomDihedral(2, 0, 1, 6), -dihedral, 1e-9);
    ASSERT_TRUE(TEditMenu::RotatePrincipalAxesC());
    EXPECT_NEAR(std::abs(model.m_Atoms[1].GetPosition().x - model.m_Atoms[0].GetPosition().x), 1.54, 1e-6);
    model.ClearSelectedAtom();
    ASSERT_TRUE(TEditMenu::OrientationSetOriginC());
    EXPECT_TRUE(model.GetMassCenter().IsSimilarTo(RVector3{}, 1e-12));
}

TEST_F(EditCommandsTest, SortCellAndDensity)
{
    // Two waters whose atoms are interleaved.
    model = BuildMolecule({{"O", {0, 0, 0}},
                           {"O", {5, 0, 0}},
                           {"H", {0.96, 0, 0}},
                           {"H", {5.96, 0, 0}},
                           {"H", {-0.24, 0.93, 0}},
                           {"H", {4.76, 0.93, 0}}});
    Mark({3});
    ASSERT_TRUE(TEditMenu::SortByMoleculeC());
    EXPECT_TRUE(TMolecule::IsSortedByMolecules(model));
    EXPECT_EQ(model.GetSelectedAtom(0), 4);
    EXPECT_FALSE(TEditMenu::SortByMoleculeC());

    user.messages.clear();
    EXPECT_FALSE(TEditMenu::ChangeDensityC());
    EXPECT_EQ(user.messages.back().text, "WARNING: Create a simulation cell first.");
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{10, 0, 0}, RVector3{0, 10, 0}, RVector3{0, 0, 10}};
    const double density = model.GetDensity();
    const double oh = model.GetAtomDistance(0, 1);
    user.values = {FormatShortest(density * 8.0)};
    ASSERT_TRUE(TEditMenu::ChangeDensityC());
    EXPECT_NEAR(model.GetDensity(), density * 8.0, 1e-9);
    EXPECT_NEAR(model.GetAtomDistance(0, 1), oh, 1e-12); // molecules keep their shape
    EXPECT_NEAR(model.GetAtomDistance(0, 3), 2.5, 1e-9);
    ASSERT_TRUE(TEditMenu::DeleteCellC());
    EXPECT_FALSE(model.m_Cell.m_bExist);
    EXPECT_FALSE(TEditMenu::DeleteCellC());
}

TEST_F(EditCommandsTest, FragmentsReplaceATerminalAtom)
{
    const std::vector<std::string> folders{std::string(ZELVANE_SHARE_DIR) + "/zvy"};
    const std::vector<std::string> names = TPartsLibrary::ReadPartsList(folders);
    EXPECT_NE(std::find(names.begin(), names.end(), "-CH3"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "-OH"), names.end());
    TMainModel methyl, hydroxy;
    ASSERT_TRUE(TPartsLibrary::LoadPart(TPartsLibrary::FindPart(folders, "-CH3"), methyl));
    ASSERT_TRUE(TPartsLibrary::LoadPart(TPartsLibrary::FindPart(folders, "-OH"), hydroxy));

    model = Methane();
    Mark({1});
    ASSERT_TRUE(TEditMenu::ReplacePartC(methyl));
    EXPECT_EQ(model.GetMolFormula(), Ethane().GetMolFormula());
    EXPECT_EQ(model.GetBondCount(), 7);
    const int carbon = model.GetAtomCount() - 3 - 1;
    EXPECT_EQ(model.m_Atoms[carbon].GetElement(), "C");
    EXPECT_NEAR(model.GetAtomDistance(0, carbon), 2 * model.m_Atoms[0].GetCovalentRadius(), 1e-9);
    // Its hydrogens point away from the first carbon.
    for (int h = carbon + 1; h < model.GetAtomCount(); ++h) EXPECT_GT(model.GetAtomDistance(0, h), 2.0);

    model.ClearSelectedAtom();
    model.SetMultiSelect(1, true);
    model.SetMultiSelect(2, true);
    ASSERT_TRUE(TEditMenu::ReplacePartC(hydroxy));
    EXPECT_EQ(model.GetMolFormula(), BuildMolecule({{"C", {}}, {"C", {}}, {"O", {}}, {"O", {}}, {"H", {}},
                                                    {"H", {}}, {"H", {}}, {"H", {}}, {"H", {}}, {"H", {}}})
                                         .GetMolFormula());

    model.ClearMultiSelect();
    Mark({0});
    user.messages.clear();
    EXPECT_FALSE(TEditMenu::ReplacePartC(methyl)); // a carbon with four bonds is not terminal
    EXPECT_EQ(TEditHistory::GetUndoCount(), 2);
}

// Every command goes through the snapshot: undo gives back the exact structure.
TEST_F(EditCommandsTest, EveryCommandIsUndoable)
{
    struct Case {
        const char* name;
        std::function<bool()> command;
        std::optional<std::string> typed;
    };
    const Case cases[] = {
        {"SetLengthC", TEditMenu::SetLengthC, "1.7"},
        {"SetAngleC", TEditMenu::SetAngleC, "100"},
        {"SetDihedralC", TEditMenu::SetDihedralC, "30"},
        {"DeleteAtomC", TEditMenu::DeleteAtomC, {}},
        {"PartiallyDeleteC", [] { return TEditMenu::PartiallyDeleteC(false); }, {}},
        {"ChangeElementC", [] { return TEditMenu::ChangeElementC("Br   35"); }, {}},
        {"AddBondC", TEditMenu::AddBondC, {}},
        {"RegenerateConnectC", TEditMenu::RegenerateConnectC, {}},
        {"AdjustHC", TEditMenu::AdjustHC, {}},
        {"DeleteHydrogenC", TEditMenu::DeleteHydrogenC, {}},
        {"PartiallyMoveC", TEditMenu::PartiallyMoveC, "1 2 3"},
        {"PartiallyRotateC", TEditMenu::PartiallyRotateC, "33"},
        {"PartiallyCutC", TEditMenu::PartiallyCutC, {}},
        {"OrientationSetC", TEditMenu::OrientationSetC, {}},
        {"OrientationSetOriginC", TEditMenu::OrientationSetOriginC, {}},
        {"SwapAxesC", [] { return TEditMenu::SwapAxesC(1); }, {}},
        {"InvertAxisC", [] { return TEditMenu::InvertAxisC(0); }, {}},
        {"EnantiomerC", TEditMenu::EnantiomerC, {}},
        {"RotatePrincipalAxesC", TEditMenu::RotatePrincipalAxesC, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = Ethane();
        model.Shift(RVector3{0.3, 0.2, 0.1});
        model.m_Atoms[0].Position().y += 0.2; // adjustment has something to do
        for (RAtom& a : model.m_Atoms) a.SetPosition(a.GetPosition() * 0.5);
        model.XYZToZMatrixAll(false);
        model.SetMultiSelect(5, true);
        model.SetMultiSelect(1, true);
        Mark({5, 1, 0, 2});
        model.SetAsUnmodified();
        const std::vector<uint8_t> before = Snapshot(model);
        user.values = {c.typed ? c.typed : std::optional<std::string>("")};
        ASSERT_TRUE(c.command());
        EXPECT_NE(Snapshot(model), before);
        ASSERT_TRUE(TEditMenu::UndoC());
        EXPECT_EQ(Snapshot(model), before);
        TEditHistory::ClearStack();
    }
}

} // namespace
