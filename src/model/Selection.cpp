#include "model/Selection.h"
#include "model/Molecule.h"

namespace Selection {

namespace {

std::vector<bool> SelectedFlags(const TModel& model)
{
    std::vector<bool> selected(static_cast<size_t>(model.GetAtomCount()), false);
    for (const int i : model.m_iMultiSelect)
        if (i >= 0 && i < model.GetAtomCount()) selected[static_cast<size_t>(i)] = true;
    return selected;
}

// Appends atoms to the multi-selection without a linear search per atom.
class SelectionAppender {
public:
    explicit SelectionAppender(TModel& model) : m_model(model), m_in(SelectedFlags(model)) {}
    void Add(int i)
    {
        if (m_in[static_cast<size_t>(i)]) return;
        m_in[static_cast<size_t>(i)] = true;
        m_model.m_iMultiSelect.Add(i);
    }

private:
    TModel& m_model;
    std::vector<bool> m_in;
};

} // namespace

void SelectAll(TModel& model)
{
    model.ClearMultiSelect();
    model.m_iMultiSelect.Reserve(model.GetAtomCount());
    for (int i = 0; i < model.GetAtomCount(); ++i) model.m_iMultiSelect.Add(i);
}

void SelectNone(TModel& model) { model.ClearMultiSelect(); }

void Invert(TModel& model)
{
    const std::vector<bool> selected = SelectedFlags(model);
    model.ClearMultiSelect();
    for (int i = 0; i < model.GetAtomCount(); ++i)
        if (!selected[static_cast<size_t>(i)]) model.m_iMultiSelect.Add(i);
}

void SelectTerminalAtoms(TModel& model)
{
    const std::vector<std::vector<int>> bondsOfAtom = model.GetBondsOfAtoms();
    model.ClearMultiSelect();
    for (int i = 0; i < model.GetAtomCount(); ++i)
        if (bondsOfAtom[static_cast<size_t>(i)].size() == 1) model.m_iMultiSelect.Add(i);
}

void SelectSplitByMarker(TMainModel& model)
{
    model.ClearMultiSelect(); // else the edit side would be the selection itself
    model.ActivateAtoms();
    model.m_iMultiSelect = model.m_iActivated;
    model.ClearActivated();
}

void AddPartnersOfSelected(TModel& model, const std::vector<std::pair<int, int>>& pairs)
{
    const std::vector<bool> wasSelected = SelectedFlags(model);
    SelectionAppender selection(model);
    const int n = model.GetAtomCount();
    for (const auto& [a, b] : pairs) {
        if (a < 0 || b < 0 || a >= n || b >= n || a == b) continue;
        if (wasSelected[static_cast<size_t>(a)]) selection.Add(b);
        if (wasSelected[static_cast<size_t>(b)]) selection.Add(a);
    }
}

void AddWholeMolecules(TModel& model)
{
    std::vector<int> moleculeOf;
    const int nMol = TMolecule::SplitMolecules(model, moleculeOf);
    std::vector<bool> touched(static_cast<size_t>(nMol), false);
    for (const int i : model.m_iMultiSelect)
        if (i >= 0 && i < model.GetAtomCount()) touched[static_cast<size_t>(moleculeOf[static_cast<size_t>(i)])] = true;
    SelectionAppender selection(model);
    for (int i = 0; i < model.GetAtomCount(); ++i)
        if (touched[static_cast<size_t>(moleculeOf[static_cast<size_t>(i)])]) selection.Add(i);
}

} // namespace Selection
