#pragma once
#include "model/MainModel.h"

#include <utility>
#include <vector>

// Ways of filling the multi-selection of a structure. Each replaces or
// extends m_iMultiSelect; none touches the atoms themselves.
namespace Selection {

// Every atom, in index order.
void SelectAll(TModel& model);
void SelectNone(TModel& model);
// Every atom that was not selected, in index order.
void Invert(TModel& model);
// The atoms with exactly one bond, in index order.
void SelectTerminalAtoms(TModel& model);
// The side of marked atom 0 cut at marked atom 1, as a geometry edit would
// move it; nothing when either mark is missing.
void SelectSplitByMarker(TMainModel& model);
// Appends, in the order of the pairs, every atom paired with an atom that was
// selected before the call. Pairs naming atoms outside the model are ignored.
void AddPartnersOfSelected(TModel& model, const std::vector<std::pair<int, int>>& pairs);
// Appends the remaining atoms of every molecule that holds a selected atom.
void AddWholeMolecules(TModel& model);

} // namespace Selection
