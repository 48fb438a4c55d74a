/*
 * Resets item values and choice lists to the defaults captured by Add, and searches, rewrites and
 * compares values across all items. These methods touch only stored values, never controls, so
 * SetToUI is needed for a dialog to show the result.
 */
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/ParamCommon.h"

#include <algorithm>

namespace {

// When both texts parse as numbers they compare by value, so "1.0" equals "1"; otherwise the texts
// must match exactly.
bool SameValue(const std::string& a, const std::string& b)
{
    const std::optional<double> x = ParseDouble(a);
    const std::optional<double> y = ParseDouble(b);
    if (x && y) return *x == *y;
    return a == b;
}

} // namespace

void TParamCommon::SetDefault(std::string_view key)
{
    const int idx = IdxForSet(key, "SetDefault");
    if (idx >= 0) m_Items[idx].m_strValue = m_Items[idx].m_strDefault;
}

void TParamCommon::SetDefaultAll()
{
    for (TParamItem& item : m_Items) item.m_strValue = item.m_strDefault;
    SetDefaultChoice();
}

// Items with a dependency below kParamPortable keep their values, while every item's choice list
// is reset.
void TParamCommon::SetDefaultIndep()
{
    for (TParamItem& item : m_Items)
        if (!item.IsDependOnSystemOrMachine()) item.m_strValue = item.m_strDefault;
    SetDefaultChoice();
}

void TParamCommon::SetDefaultChoice()
{
    for (TParamItem& item : m_Items) item.m_Choices = item.m_DefaultChoices;
}

void TParamCommon::ReplaceValue(std::string_view oldText, std::string_view newText)
{
    // An empty oldText would match at the same position forever, so nothing is replaced.
    if (oldText.empty()) return;
    for (TParamItem& item : m_Items) {
        std::string& value = item.m_strValue;
        // The search resumes after the inserted text, so a newText containing oldText is not
        // replaced again; "a" to "aa" in "a" gives "aa".
        for (size_t pos = value.find(oldText); pos != std::string::npos;
             pos = value.find(oldText, pos + newText.size()))
            value.replace(pos, oldText.size(), newText);
    }
}

bool TParamCommon::FindStrAll(std::string_view text) const
{
    return std::any_of(m_Items.begin(), m_Items.end(),
                       [text](const TParamItem& item) { return item.m_strValue.find(text) != std::string::npos; });
}

bool TParamCommon::FindParamDiff(const TParamCommon& other, std::vector<std::string>& keys) const
{
    keys.clear();
    if (GetNumItems() != other.GetNumItems()) {
        ShowMessage("ERROR: Numbers of keys do not match", EMsgType::Error);
        return false;
    }
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (!SameValue(m_Items[i].m_strValue, other.m_Items[i].m_strValue)) keys.push_back(m_Items[i].m_strKey);
    return true;
}
