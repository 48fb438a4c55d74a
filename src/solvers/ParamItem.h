#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IParamControl;
class IParamLabel;

// Line break inside a multi-line value.
inline constexpr std::string_view kParamLineBreak = "\r\n";

// Items whose value depends on the system or the machine (paths, processor
// counts) have a dependency below this; portable items have it.
inline constexpr uint8_t kParamPortable = 2;

// Option bit: a multi-line value is stored as one comma-separated line.
inline constexpr int kParamOptionCommaLines = 0;

// The hint that marks a multi-line item whose control is not a memo.
inline constexpr std::string_view kHintVirtualMemo = "hint_virtual_memo";

// One keyword of a set: its value, its default, its choices and the control
// that edits it.
struct TParamItem {
    uint8_t m_nDependency = kParamPortable;
    std::string m_strValue;
    std::string m_strHint;
    std::string m_strDefault;
    std::string m_strKey;
    std::string m_strRealKey; // solver keyword, when it differs from the key
    IParamControl* m_pControl = nullptr; // not owned
    IParamLabel* m_pLabel = nullptr;     // not owned
    uint8_t m_options = 0;
    std::vector<std::string> m_Choices;
    std::vector<std::string> m_DefaultChoices;

    bool IsDependOnSystemOrMachine() const { return m_nDependency < kParamPortable; }
    bool HasOption(int bit) const { return (m_options >> bit) & 1; }
    // Multi-line: bound to a memo, or marked by the hint.
    bool IsMultiLine() const;
    bool IsCombo() const;
};

std::vector<std::string> SplitParamLines(const std::string& value);
std::string JoinParamLines(const std::vector<std::string>& lines);
