#pragma once
#include "model/Group.h"
#include "model/Model.h"

#include <optional>
#include <string>
#include <vector>

// Named groups of atom indices (0-based) kept for the life of the process,
// independent of the structure they were taken from. Positions in the list
// are what the menu items refer to.
class TRegisteredGroups {
public:
    static int GetCount();
    static const std::string& GetName(int i);
    static const TGroup<int>& GetIndices(int i);
    // Position of the group called name, or -1.
    static int IndexOf(const std::string& name);
    // name + " (" + atom count + " atoms)".
    static std::string Caption(int i);

    static void Add(const std::string& name, const TGroup<int>& indices);
    static void SetIndices(int i, const TGroup<int>& indices);
    static void Clear();

    // Asks for the name of a new group, prefilled with defaultName. Empty on
    // Cancel, or after a message when the name breaks the naming rules.
    static std::optional<std::string> AskNewName(const std::string& defaultName);

    // The multi-selection as a new group, named by the user; false when
    // nothing was added.
    static bool RegisterSelected(const TModel& model);
    // The group's indices that still exist become the multi-selection.
    static bool Recall(int position, TModel& model);
    // Asks first; false when nothing was deleted.
    static bool Delete(int position);
    // Interleaves the picked groups (equal sizes) into a new, named group:
    // the k-th index of each group in the order picked, for every k.
    static bool CatAndTranspose(const std::vector<int>& picked);
};
