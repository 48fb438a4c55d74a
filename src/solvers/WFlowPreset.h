#pragma once
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"

#include <string>
#include <vector>

// A named set of steps (and scan settings) the window can start from.
struct RWFlowPreset {
    std::string m_name;
    RWFlowSet m_set;
};

// One solver's presets, kept together in one file headed
// "Preset File (<extension>)". Until the user changes them, the solver's
// built-in presets stand in for a missing file.
class TWFlowPresetFile {
public:
    TWFlowPresetFile(std::string path, const RWFlowFamily& family, TCommonWFlowParam prototype);

    // The file in folder for the family's extension.
    static std::string PathIn(const std::string& folder, const RWFlowFamily& family);

    // False after a message when the file is there but cannot be read; the
    // file is then left alone until "Reset preset...".
    bool Load();
    const std::vector<RWFlowPreset>& Presets() const { return m_presets; }
    std::vector<std::string> Names() const;
    // Index of the preset of that name; -1 when none.
    int IndexOf(const std::string& name) const;

    // Adds the set under name (replacing one of the same name after the
    // user agrees); false after a message.
    bool Add(const std::string& name, const RWFlowSet& set);
    // The list as edited: for each entry kept, in its new order, its index in
    // the current list and its (maybe new) name; false after a message.
    bool SetList(const std::vector<std::pair<int, std::string>>& entries);
    // Back to the built-in presets, after the user confirms; false when not.
    bool Reset();

    const std::string& Path() const { return m_path; }

private:
    std::vector<RWFlowPreset> Defaults() const;
    bool Save();
    bool Writable() const;

    std::string m_path;
    const RWFlowFamily& m_family;
    TCommonWFlowParam m_prototype;
    std::vector<RWFlowPreset> m_presets;
    bool m_unreadable = false;
};
