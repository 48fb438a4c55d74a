#include "model/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Indices = std::vector<int>;

// Ethanol's heavy atoms with their hydrogens: C0-C1-O2, H3..H5 on C0,
// H6 H7 on C1, H8 on O2.
TModel Ethanol()
{
    TModel model;
    for (const char* e : {"C", "C", "O", "H", "H", "H", "H", "H", "H"})
        model.m_Atoms.Add(RAtom::Create(e, model.GetAtomCount(), 0, 0));
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 6}, {1, 7}, {2, 8}})
        model.m_Bonds.Add(RBond::Create(a, b, BOND_SINGLE));
    return model;
}

void SelectInOrder(TModel& model, const Indices& atoms)
{
    model.ClearMultiSelect();
    for (const int i : atoms) model.SetMultiSelect(i, true);
}

TEST(Selection, AllNoneAndInvertGiveAscendingSets)
{
    TModel model = Ethanol();
    Selection::Invert(model); // from nothing: everything
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    Selection::SelectNone(model);
    EXPECT_TRUE(model.m_iMultiSelect.Empty());

    SelectInOrder(model, {7, 2, 5});
    Selection::Invert(model);
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{0, 1, 3, 4, 6, 8}));
    Selection::Invert(model); // back to the first set, now ascending
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{2, 5, 7}));

    Selection::SelectAll(model);
    Selection::Invert(model);
    EXPECT_TRUE(model.m_iMultiSelect.Empty());
}

TEST(Selection, TerminalAtomsHaveExactlyOneBond)
{
    TModel model = Ethanol();
    SelectInOrder(model, {0});
    Selection::SelectTerminalAtoms(model);
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{3, 4, 5, 6, 7, 8}));

    model.m_Atoms.Add(RAtom::Create("Ar", 9, 9, 9)); // no bond: not terminal
    Selection::SelectTerminalAtoms(model);
    EXPECT_EQ(model.m_iMultiSelect.GetCount(), 6);
}

TEST(Selection, SplitByMarkerTakesTheSideOfTheFirstMark)
{
    TMainModel model;
    static_cast<TModel&>(model) = Ethanol();
    SelectInOrder(model, {8}); // replaced, not used as the side
    model.SetSelectedAtom(2);
    model.SetSelectedAtom(1); // the latest pick is mark 0: C1's side, cut at O2
    Selection::SelectSplitByMarker(model);
    Indices side = model.m_iMultiSelect.Items();
    std::sort(side.begin(), side.end());
    EXPECT_EQ(side, (Indices{0, 1, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(model.m_iActivated.Empty());

    model.ClearSelectedAtom();
    model.SetSelectedAtom(0);
    Selection::SelectSplitByMarker(model);
    EXPECT_TRUE(model.m_iMultiSelect.Empty()) << "one mark is not enough";
}

TEST(Selection, PartnersOfTheEarlierSelectionAreAppendedOnce)
{
    TModel model = Ethanol();
    SelectInOrder(model, {1});
    // 1-0 adds 0; 0-3 must not chain on from the new 0; 2-1 adds 2; repeats,
    // self pairs and pairs outside the model change nothing.
    Selection::AddPartnersOfSelected(model, {{1, 0}, {0, 3}, {2, 1}, {1, 2}, {1, 1}, {1, 42}, {-1, 1}});
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), (Indices{1, 0, 2}));
}

TEST(Selection, WholeMoleculesFollowAnySelectedAtom)
{
    TModel model = Ethanol();
    const TModel second = Ethanol();
    model.Merge(second);
    model.m_Atoms.Add(RAtom::Create("Ar", 9, 9, 9));
    SelectInOrder(model, {8, 18});
    Selection::AddWholeMolecules(model);
    Indices expected{8, 18, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(model.m_iMultiSelect.ToArray(), expected);
}

} // namespace
