/*
 * Holds the item list of a keyword set and the key-based access to it. Add appends items in
 * declaration order, storing each key through StoredKey, which upper-cases it for SOLVER_QE sets.
 * Getters and setters run the caller's key through the same StoredKey before a linear search, so
 * lookups match the stored form. A failed lookup is reported by IdxForGet or IdxForSet, and the
 * method returns an empty, false, -1 or fallback result. Values are kept as text and converted on
 * each read or write.
 */
#include "solvers/ParamCommon.h"
#include "fileio/FileExtension.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <limits>

namespace {

void ShowError(const std::string& text) { ShowMessage(text, EMsgType::Error); }

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

TParamCommon::TParamCommon(std::string trueText, std::string falseText)
    : m_strTrue(std::move(trueText)), m_strFalse(std::move(falseText))
{
}

// Control and label pointers are copied as they are, so both sets then refer to the same controls;
// texts, prefix and solver come only from AssignSettings.
void TParamCommon::Assign(const TParamCommon& other)
{
    m_Items = other.m_Items;
    m_Dict = other.m_Dict;
    m_IgnoreKeys = other.m_IgnoreKeys;
}

void TParamCommon::AssignSettings(const TParamCommon& other)
{
    m_strTrue = other.m_strTrue;
    m_strFalse = other.m_strFalse;
    m_strFileTag = other.m_strFileTag;
    m_strKeyPrefix = other.m_strKeyPrefix;
    m_solver = other.m_solver;
}

bool TParamCommon::Match(const TParamCommon& other) const
{
    // The four-iterator std::equal also gives false when the item counts differ; hints, defaults
    // and choices are not compared.
    return std::equal(m_Items.begin(), m_Items.end(), other.m_Items.begin(), other.m_Items.end(),
                      [](const TParamItem& a, const TParamItem& b) {
                          return a.m_strValue == b.m_strValue && a.m_strKey == b.m_strKey;
                      });
}

void TParamCommon::Add(const std::string& key, const std::string& defaultValue,
                       const std::vector<std::string>& choices, const std::string& hint, uint8_t dependency,
                       IParamLabel* label, IParamControl* control)
{
    TParamItem item;
    // The key is trimmed and stored before the checks, so m_solver must already be set for QE keys
    // to be upper case. Each check only shows a message and the item is still appended, keeping
    // positions in declaration order.
    item.m_strKey = StoredKey(TrimBlanks(key));
    const std::string& k = item.m_strKey;
    if (k.empty()) ShowError("ERROR: empty key");
    if (k.find('=') != std::string::npos) ShowError("ERROR: \"=\" was found in key");
    if (k.ends_with("_BEGIN")) ShowError("ERROR: \"_BEGIN\" was found in key");
    if (k.ends_with("_END")) ShowError("ERROR: \"_END\" was found in key");
    if (control && control->Kind() == EParamControlKind::ListCombo && !defaultValue.empty() &&
        !Contains(choices, defaultValue))
        ShowError("ERROR: Invalid default value (" + defaultValue + ") for ComboBox (" + k + ")");
    item.m_nDependency = dependency;
    item.m_strValue = defaultValue;
    item.m_strDefault = defaultValue;
    item.m_strHint = hint;
    item.m_pControl = control;
    item.m_pLabel = label;
    item.m_Choices = choices;
    item.m_DefaultChoices = choices;
    m_Items.push_back(std::move(item));
}

// Applies to the item most recently appended by Add; with no items it reports and changes nothing.
void TParamCommon::SetRealKeyOfPreviouslyAddedItem(const std::string& realKey)
{
    if (m_Items.empty()) {
        ShowError("ERROR: Invalid idx");
        return;
    }
    m_Items.back().m_strRealKey = realKey;
}

// Exact, case-sensitive comparison with the stored key, and the first match wins if keys repeat.
// Callers holding a user key go through LookUp so the key is converted by StoredKey first.
int TParamCommon::KeyToIdx(std::string_view key) const
{
    const auto it = std::find_if(m_Items.begin(), m_Items.end(),
                                 [key](const TParamItem& item) { return item.m_strKey == key; });
    return it == m_Items.end() ? -1 : static_cast<int>(it - m_Items.begin());
}

int TParamCommon::CompToIdx(const IParamControl* control) const
{
    if (!control) return -1;
    const auto it = std::find_if(m_Items.begin(), m_Items.end(),
                                 [control](const TParamItem& item) { return item.m_pControl == control; });
    return it == m_Items.end() ? -1 : static_cast<int>(it - m_Items.begin());
}

const TParamItem* TParamCommon::GetItem(int idx) const
{
    if (idx < 0 || idx >= GetNumItems()) {
        ShowError("ERROR: Invalid idx");
        return nullptr;
    }
    return &m_Items[idx];
}

std::string TParamCommon::StoredKey(std::string_view key) const
{
    // For SOLVER_QE, "ecutwfc" becomes "ECUTWFC" both when stored and when looked up, so either
    // spelling finds the item.
    return m_solver == ERemoteSolver::SOLVER_QE ? ToUpperAscii(key) : std::string(key);
}

int TParamCommon::LookUp(std::string_view key) const { return KeyToIdx(StoredKey(key)); }

bool TParamCommon::HasKey(std::string_view key) const { return LookUp(key) >= 0; }

int TParamCommon::IdxForGet(std::string_view key, std::string_view operation) const
{
    const int idx = LookUp(key);
    if (idx < 0) ShowError("ERROR: Invalid key " + std::string(key) + " (" + std::string(operation) + ")");
    return idx;
}

// Same lookup as IdxForGet; only the message wording differs, with the key in parentheses.
int TParamCommon::IdxForSet(std::string_view key, std::string_view operation) const
{
    const int idx = LookUp(key);
    if (idx < 0) ShowError("ERROR: Invalid key (" + std::string(key) + ") (" + std::string(operation) + ")");
    return idx;
}

std::string TParamCommon::GetValStr(std::string_view key) const
{
    const int idx = IdxForGet(key, "GetValStr");
    return idx < 0 ? std::string() : m_Items[idx].m_strValue;
}

bool TParamCommon::GetValBool(std::string_view key) const
{
    const int idx = IdxForGet(key, "GetValBool");
    return idx >= 0 && m_Items[idx].m_strValue == m_strTrue;
}

int TParamCommon::GetValInt(std::string_view key, int fallback) const
{
    const int idx = IdxForGet(key, "GetValInt");
    // An unknown key returns -1 rather than fallback.
    if (idx < 0) return -1;
    const TParamItem& item = m_Items[idx];
    // A combo item with an empty choice list is reported and gives fallback.
    if (item.IsCombo() && item.m_Choices.empty()) {
        ShowError("ERROR: " + item.m_strKey + " has no choice");
        return fallback;
    }
    const std::optional<long long> n = ParseInt(item.m_strValue);
    // The value is parsed as long long, so a number outside int range, such as "3000000000", gives
    // fallback instead of wrapping.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(*n);
}

double TParamCommon::GetValFlt(std::string_view key, double fallback) const
{
    // An unknown key is reported under the name GetValStr, and its empty text is then parsed.
    return ParseDouble(GetValStr(key)).value_or(fallback);
}

int TParamCommon::GetValIndex(std::string_view key) const
{
    const int idx = IdxForGet(key, "GetValIndex");
    if (idx < 0) return -1;
    const std::vector<std::string>& choices = m_Items[idx].m_Choices;
    // Searches the current choices, which SetDefaultChoice resets to the declared ones.
    const auto it = std::find(choices.begin(), choices.end(), m_Items[idx].m_strValue);
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

std::vector<std::string> TParamCommon::GetValSL(std::string_view key) const
{
    return SplitParamLines(GetValStr(key));
}

std::string TParamCommon::GetValStrCSV(std::string_view key) const
{
    std::string csv;
    // A value holding the lines "a" and "b" gives "a,b".
    for (const std::string& line : GetValSL(key)) csv += (csv.empty() ? "" : ",") + line;
    return csv;
}

std::string TParamCommon::GetDefaultValStr(std::string_view key) const
{
    const int idx = IdxForGet(key, "GetDefaultValStr");
    return idx < 0 ? std::string() : m_Items[idx].m_strDefault;
}

std::string TParamCommon::GetRealKey(std::string_view key) const
{
    const int idx = IdxForGet(key, "GetRealKey");
    if (idx < 0) return {};
    const TParamItem& item = m_Items[idx];
    // An item without a real key falls back to its stored key.
    return item.m_strRealKey.empty() ? item.m_strKey : item.m_strRealKey;
}

bool TParamCommon::IsDependOnSystemOrMachine(std::string_view key) const
{
    const int idx = IdxForGet(key, "IsDependOnSystemOrMachine");
    return idx >= 0 && m_Items[idx].IsDependOnSystemOrMachine();
}

bool TParamCommon::SetVal(std::string_view key, const std::string& value, bool pushToUI)
{
    const int idx = IdxForSet(key, "SetVal");
    if (idx < 0) return false;
    m_Items[idx].m_strValue = value;
    // Without pushToUI a bound control keeps its old display, so IsUpdated reports a difference
    // until SetToUI or SetToUIEach runs.
    if (pushToUI) SetToUIEach(idx);
    return true;
}

bool TParamCommon::SetVal(std::string_view key, int value, bool pushToUI)
{
    return SetVal(key, std::to_string(value), pushToUI);
}

bool TParamCommon::SetVal(std::string_view key, const std::vector<std::string>& lines, bool pushToUI)
{
    // Lines are joined with CR LF, the same form UIValue produces from a memo.
    return SetVal(key, JoinParamLines(lines), pushToUI);
}

void TParamCommon::SetOption(std::string_view key, int bit)
{
    const int idx = IdxForSet(key, "SetOption");
    // Bits outside 0..7 are ignored without a message, since m_options holds eight flags.
    if (idx >= 0 && bit >= 0 && bit < 8) m_Items[idx].m_options |= static_cast<uint8_t>(1u << bit);
}

bool TParamCommon::ContainsOption(std::string_view key, int bit) const
{
    // Uses IdxForSet, so an unknown key is reported with the setter-style message.
    const int idx = IdxForSet(key, "ContainsOption");
    return idx >= 0 && bit >= 0 && bit < 8 && m_Items[idx].HasOption(bit);
}
