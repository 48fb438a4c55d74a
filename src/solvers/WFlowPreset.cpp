#include "solvers/WFlowPreset.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPresetBegin = "#PRESET ";
constexpr const char* kPresetEnd = "#PRESET_END";

std::string Header(const RWFlowFamily& family) { return "Preset File (" + family.m_extension + ")"; }

// One line, not blank: the name is a line of the file.
std::string CheckName(const std::string& name)
{
    if (TrimBlanks(name).empty()) return "Enter a name for the preset.";
    if (name.find_first_of("\r\n") != std::string::npos) return "A preset name must be one line.";
    return {};
}

} // namespace

TWFlowPresetFile::TWFlowPresetFile(std::string path, const RWFlowFamily& family, TCommonWFlowParam prototype)
    : m_path(std::move(path)), m_family(family), m_prototype(std::move(prototype))
{
}

std::string TWFlowPresetFile::PathIn(const std::string& folder, const RWFlowFamily& family)
{
    return (fs::path(folder) / ("wflow_preset." + family.m_extension)).string();
}

std::vector<RWFlowPreset> TWFlowPresetFile::Defaults() const
{
    std::vector<RWFlowPreset> presets;
    for (const RWFlowPresetDefault& preset : m_family.m_presets) {
        RWFlowPreset made{preset.m_name, {}};
        for (const RWFlowPresetStep& step : preset.m_steps) {
            made.m_set.m_steps.push_back(m_prototype);
            made.m_set.m_steps.back().SetVal("TASK", step.m_task);
            made.m_set.m_steps.back().SetVal("EXTENDFROM", step.m_extendFrom);
        }
        presets.push_back(std::move(made));
    }
    return presets;
}

bool TWFlowPresetFile::Load()
{
    m_unreadable = false;
    std::error_code ec;
    if (!fs::exists(m_path, ec)) {
        m_presets = Defaults();
        return true;
    }
    std::string text;
    const std::vector<std::string> lines = ReadWholeFile(m_path, text) ? SplitWFlowLines(text) : std::vector<std::string>();
    std::vector<RWFlowPreset> presets;
    bool ok = !lines.empty() && lines.front() == Header(m_family);
    std::vector<std::string> block;
    bool open = false;
    std::string current;
    for (size_t i = 1; ok && i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!open && line.rfind(kPresetBegin, 0) == 0) {
            current = line.substr(std::string(kPresetBegin).size());
            open = true;
            block.clear();
        } else if (open && line == kPresetEnd) {
            RWFlowPreset preset{current, {}};
            ok = ParseWFlowLines(block, m_prototype, preset.m_set);
            presets.push_back(std::move(preset));
            open = false;
        } else if (open) {
            block.push_back(line);
        } else {
            ok = line.empty();
        }
    }
    if (!ok || open) {
        m_unreadable = true;
        m_presets.clear();
        ShowMessage("ERROR: " + m_path + " is not a valid " + Header(m_family), EMsgType::Error);
        return false;
    }
    m_presets = std::move(presets);
    return true;
}

std::vector<std::string> TWFlowPresetFile::Names() const
{
    std::vector<std::string> names;
    for (const RWFlowPreset& preset : m_presets) names.push_back(preset.m_name);
    return names;
}

int TWFlowPresetFile::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].m_name == name) return static_cast<int>(i);
    return -1;
}

bool TWFlowPresetFile::Writable() const
{
    if (!m_unreadable) return true;
    ShowMessage("ERROR: " + m_path + " could not be read and is kept as it is. Use \"Reset preset...\" to start again.",
                EMsgType::Error);
    return false;
}

bool TWFlowPresetFile::Save()
{
    std::string text = Header(m_family) + "\n";
    for (const RWFlowPreset& preset : m_presets)
        text += kPresetBegin + preset.m_name + "\n" +
                WFlowText(preset.m_set.m_steps, preset.m_set.m_scans, preset.m_set.m_scanOn) + kPresetEnd + "\n";
    std::error_code ec;
    fs::create_directories(fs::path(m_path).parent_path(), ec);
    if (WriteFileAtomically(m_path, text)) return true;
    ShowMessage("ERROR: Failed to save " + m_path, EMsgType::Error);
    return false;
}

bool TWFlowPresetFile::Add(const std::string& name, const RWFlowSet& set)
{
    if (const std::string problem = CheckName(name); !problem.empty()) {
        ShowMessage(problem, EMsgType::Warning);
        return false;
    }
    if (!Writable()) return false;
    std::vector<RWFlowPreset> presets = m_presets;
    if (const int i = IndexOf(name); i >= 0) {
        if (TMessage::Show("Preset \"" + name + "\" already exists. Do you want to overwrite it?",
                           EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
            return false;
        presets[static_cast<size_t>(i)].m_set = set;
    } else {
        presets.push_back({name, set});
    }
    std::swap(presets, m_presets);
    if (!Save()) {
        m_presets = std::move(presets);
        return false;
    }
    ShowMessage("Successfully added preset \"" + name + "\"", EMsgType::Information);
    return true;
}

bool TWFlowPresetFile::SetList(const std::vector<std::pair<int, std::string>>& entries)
{
    if (!Writable()) return false;
    std::vector<RWFlowPreset> presets;
    std::set<std::string> names;
    for (const auto& [index, name] : entries) {
        if (const std::string problem = CheckName(name); !problem.empty()) {
            ShowMessage(problem, EMsgType::Warning);
            return false;
        }
        if (!names.insert(name).second) {
            ShowMessage("Preset \"" + name + "\" appears more than once.", EMsgType::Warning);
            return false;
        }
        if (index < 0 || index >= static_cast<int>(m_presets.size())) return false;
        presets.push_back({name, m_presets[static_cast<size_t>(index)].m_set});
    }
    std::swap(presets, m_presets);
    if (Save()) return true;
    m_presets = std::move(presets);
    return false;
}

bool TWFlowPresetFile::Reset()
{
    if (TMessage::Show("Are you sure you want to reset? Note that you can not undo this operation.",
                       EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
        return false;
    std::vector<RWFlowPreset> presets = Defaults();
    std::swap(presets, m_presets);
    if (!Save()) {
        m_presets = std::move(presets);
        return false;
    }
    m_unreadable = false;
    return true;
}
