#include "model/RegisteredGroups.h"

namespace {

struct RGroups {
    TGroup<std::string> names;
    TGroup<TGroup<int>> indices; // indices[i] belongs to names[i]
};

RGroups& Groups()
{
    static RGroups groups;
    return groups;
}

// Brackets and empty names could not be read back from an index file;
// "System" and "Other" are the names GROMACS tools give their own groups.
bool CheckName(const std::string& name)
{
    if (name.empty() || name.find_first_of("[]") != std::string::npos) {
        ShowMessage("Invalid group name.", EMsgType::Error);
        return false;
    }
    if (name == "System" || name == "Other") {
        ShowMessage("This name cannot be used.", EMsgType::Error);
        return false;
    }
    if (TRegisteredGroups::IndexOf(name) >= 0) {
        ShowMessage("This name has already been registered.", EMsgType::Error);
        return false;
    }
    return true;
}

bool RegisterNamed(const std::string& defaultName, const TGroup<int>& indices)
{
    const std::optional<std::string> name = TRegisteredGroups::AskNewName(defaultName);
    if (!name) return false;
    TRegisteredGroups::Add(*name, indices);
    ShowMessage("Successfully registered group " + *name + ".");
    return true;
}

} // namespace

int TRegisteredGroups::GetCount() { return Groups().names.GetCount(); }
const std::string& TRegisteredGroups::GetName(int i) { return Groups().names[i]; }
const TGroup<int>& TRegisteredGroups::GetIndices(int i) { return Groups().indices[i]; }
int TRegisteredGroups::IndexOf(const std::string& name) { return Groups().names.IndexOf(name); }

std::string TRegisteredGroups::Caption(int i)
{
    return GetName(i) + " (" + std::to_string(GetIndices(i).GetCount()) + " atoms)";
}

void TRegisteredGroups::Add(const std::string& name, const TGroup<int>& indices)
{
    Groups().names.Add(name);
    Groups().indices.Add(indices);
}

void TRegisteredGroups::SetIndices(int i, const TGroup<int>& indices) { Groups().indices[i] = indices; }

void TRegisteredGroups::Clear()
{
    Groups().names.DeleteAll();
    Groups().indices.DeleteAll();
}

std::optional<std::string> TRegisteredGroups::AskNewName(const std::string& defaultName)
{
    const std::optional<std::string> name = TMessage::AskValue("Enter new group name", "Group name", defaultName);
    if (!name || !CheckName(*name)) return std::nullopt;
    return name;
}

bool TRegisteredGroups::RegisterSelected(const TModel& model)
{
    if (model.m_iMultiSelect.Empty()) {
        ShowMessage("Select atoms.", EMsgType::Warning);
        return false;
    }
    const std::string formula = model.GetMolFormulaSelected();
    return RegisterNamed(formula.empty() ? "Untitled" : formula, model.m_iMultiSelect);
}

bool TRegisteredGroups::Recall(int position, TModel& model)
{
    if (position < 0 || position >= GetCount()) {
        ShowMessage("Internal error: MenuItem.Tag out of range", EMsgType::Error);
        return false;
    }
    // Atoms may have been deleted since the group was taken.
    const int n = model.GetAtomCount();
    std::vector<bool> taken(static_cast<size_t>(n), false);
    model.ClearMultiSelect();
    for (const int i : GetIndices(position)) {
        if (i < 0 || i >= n || taken[static_cast<size_t>(i)]) continue;
        taken[static_cast<size_t>(i)] = true;
        model.m_iMultiSelect.Add(i);
    }
    return true;
}

bool TRegisteredGroups::Delete(int position)
{
    if (position < 0 || position >= GetCount()) return false;
    const std::string name = GetName(position);
    if (TMessage::Show("Are you sure you want to delete " + name + "?", EMsgType::Confirmation, EMsgButtons::YesNo,
                       EMsgResult::No) != EMsgResult::Yes)
        return false;
    Groups().names.Delete(position);
    Groups().indices.Delete(position);
    ShowMessage("Deleted " + name);
    return true;
}

bool TRegisteredGroups::CatAndTranspose(const std::vector<int>& picked)
{
    if (picked.size() < 2) {
        ShowMessage("Select more than one group", EMsgType::Warning);
        return false;
    }
    const int n = GetIndices(picked.front()).GetCount();
    for (const int g : picked)
        if (GetIndices(g).GetCount() != n) {
            ShowMessage("ERROR: Numbers of atoms of selected groups do not match.", EMsgType::Error);
            return false;
        }
    TGroup<int> interleaved;
    interleaved.Reserve(n * static_cast<int>(picked.size()));
    for (int k = 0; k < n; ++k)
        for (const int g : picked) interleaved.Add(GetIndices(g)[k]);
    return RegisterNamed("Untitled", interleaved);
}
