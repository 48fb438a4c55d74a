/*
 * Moves the registered groups to and from index files through TGroNdx. File numbers are 1-based
 * and registered indices are 0-based, so Load subtracts one and Save adds one. Load first collects
 * the result in a local list of named groups, starting with the registered ones when merging, and
 * asks its questions along the way. Only when no Cancel has come does it clear TRegisteredGroups
 * and add the list back in order. Save goes the other way and leaves writing and its error message
 * to TGroNdx.
 */
#include "fileio/GroupIndexFile.h"
#include "fileio/GroNdx.h"
#include "model/RegisteredGroups.h"

#include <utility>
#include <vector>

namespace {

using RNamedGroup = std::pair<std::string, TGroup<int>>;

// Copies the registered groups in their registered order; this is the starting list when merging.
std::vector<RNamedGroup> RegisteredGroups()
{
    std::vector<RNamedGroup> groups;
    for (int i = 0; i < TRegisteredGroups::GetCount(); ++i)
        groups.emplace_back(TRegisteredGroups::GetName(i), TRegisteredGroups::GetIndices(i));
    return groups;
}

// File number 1 becomes index 0. A 0 in the file, which TGroNdx also gives for a word that is not
// a number, becomes -1.
TGroup<int> ZeroBased(const std::vector<int>& numbers)
{
    TGroup<int> indices;
    indices.Reserve(static_cast<int>(numbers.size()));
    for (const int number : numbers) indices.Add(number - 1);
    return indices;
}

int Find(const std::vector<RNamedGroup>& groups, const std::string& name)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].first == name) return static_cast<int>(i);
    return -1;
}

} // namespace

bool TGroupIndexFile::Load(const std::string& fileName, bool bInteractive)
{
    TGroNdx ndx;
    if (!ndx.Read(fileName) || !ndx.IsValid()) {
        ShowMessage("ERROR: Cannot read the index file " + fileName, EMsgType::Error);
        return false;
    }
    bool merge = false;
    // Without bInteractive, merge stays false and the file replaces everything. TGroNdx has
    // already joined repeated headers, so on that path no name repeats and no question below is
    // ever shown.
    if (bInteractive && TRegisteredGroups::GetCount() > 0) {
        const EMsgResult answer = TMessage::Show("Do you want to delete the registered groups before loading?",
                                                 EMsgType::Confirmation, EMsgButtons::YesNoCancel, EMsgResult::No);
        if (answer == EMsgResult::Cancel) return false;
        // No, the default, keeps the registered groups and merges into them; Yes deletes them.
        merge = answer == EMsgResult::No;
    }
    // Built aside, so that a Cancel half-way leaves the registered groups alone.
    std::vector<RNamedGroup> groups = merge ? RegisteredGroups() : std::vector<RNamedGroup>();
    for (const TGroNdx::RGroup& group : ndx.Groups()) {
        // A name can only match here when merging, because the groups read from the file are
        // unique.
        const int existing = Find(groups, group.name);
        if (existing < 0) {
            groups.emplace_back(group.name, ZeroBased(group.numbers));
            continue;
        }
        const EMsgResult answer =
            TMessage::Show("Group " + group.name + " has already been registered. Do you want to overwrite it?",
                           EMsgType::Confirmation, EMsgButtons::YesNoCancel, EMsgResult::No);
        if (answer == EMsgResult::Cancel) return false;
        // No keeps the registered indices and skips the file's group. Yes replaces the indices in
        // place, so the group keeps its position.
        if (answer == EMsgResult::Yes) groups[static_cast<size_t>(existing)].second = ZeroBased(group.numbers);
    }
    // Merged groups keep their old order; new groups from the file follow in file order.
    TRegisteredGroups::Clear();
    for (const auto& [name, indices] : groups) TRegisteredGroups::Add(name, indices);
    if (bInteractive) ShowMessage("Successfully loaded " + fileName);
    return true;
}

bool TGroupIndexFile::CheckHasGroups()
{
    if (TRegisteredGroups::GetCount() > 0) return true;
    ShowMessage("No registered group.", EMsgType::Warning);
    return false;
}

bool TGroupIndexFile::Save(const std::string& fileName)
{
    if (!CheckHasGroups()) return false;
    TGroNdx ndx;
    for (int i = 0; i < TRegisteredGroups::GetCount(); ++i) {
        std::vector<int> numbers;
        numbers.reserve(static_cast<size_t>(TRegisteredGroups::GetIndices(i).GetCount()));
        // This is the inverse of ZeroBased: index 0 is written as 1.
        for (const int index : TRegisteredGroups::GetIndices(i)) numbers.push_back(index + 1);
        ndx.AddGroup(TRegisteredGroups::GetName(i), std::move(numbers));
    }
    // On failure, TGroNdx::Save has already shown its own error message.
    if (!ndx.Save(fileName)) return false;
    ShowMessage("Successfully saved " + fileName);
    return true;
}
