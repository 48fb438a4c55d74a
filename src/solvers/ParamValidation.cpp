/*
 * Collects validation complaints about parameter values and shows them as one warning.
 * Initialize_IsValid clears the list and records the job. The Check methods add a message for each
 * enabled control whose value fails a test. Finalize_IsValid shows everything gathered and returns
 * false if any complaint was added. Calls must follow that order, because the messages live in
 * shared members.
 */
#include "model/Language.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/ParamCommon.h"

namespace {

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", "21st", ...
std::string EnglishOrdinal(int n)
{
    const char* suffix = "th";
    // The teens always take "th". For example, 112 gives n % 100 = 12 and so "112th", while 21
    // gives "21st".
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

bool IsInt(std::string_view text) { return ParseInt(text).has_value(); }
bool IsNumber(std::string_view text) { return ParseDouble(text).has_value(); }
// Text that does not parse counts as failing: the fallback of 0 fails "> 0", and the fallback of
// -1 fails ">= 0".
bool IsPositiveNumber(std::string_view text) { return ParseDouble(text).value_or(0.0) > 0.0; }
bool IsNonNegativeNumber(std::string_view text) { return ParseDouble(text).value_or(-1.0) >= 0.0; }
bool IsPositiveInt(std::string_view text) { return ParseInt(text).value_or(0) > 0; }
bool IsNonNegativeInt(std::string_view text) { return ParseInt(text).value_or(-1) >= 0; }

constexpr const char* kGreaterThanZero = " must be greater than zero.";
constexpr const char* kGreaterEqualZero = " must be greater than or equal to zero.";

} // namespace

void TParamCommon::Initialize_IsValid(int jobIndex)
{
    // Must be called before each validation pass; otherwise complaints from an earlier pass would
    // be shown again.
    m_bHasMessages = false;
    m_strMessages.clear();
    m_nJobIndex = jobIndex;
}

void TParamCommon::AddMsg_IsValid(const std::string& message)
{
    m_strMessages += "-" + message + "\n";
    m_bHasMessages = true;
}

void TParamCommon::AddMsg_IsValid(const std::string& japanese, const std::string& english)
{
    AddMsg_IsValid(GetLanguage() == ELanguage::Japanese ? japanese : english);
}

bool TParamCommon::Finalize_IsValid()
{
    if (!m_bHasMessages) return true;
    // m_nJobIndex counts from zero, so index 0 shows "[1st job] ". A negative index shows no
    // prefix.
    const std::string job = m_nJobIndex >= 0 ? "[" + EnglishOrdinal(m_nJobIndex + 1) + " job] " : "";
    ShowMessage(job + "WARNING:\n" + m_strMessages, EMsgType::Warning);
    return false;
}

std::string TParamCommon::DisplayName(const TParamItem& item) const
{
    return item.m_pLabel ? item.m_pLabel->Caption() : item.m_strKey;
}

void TParamCommon::CheckValue(std::string_view key, std::string_view operation, bool (*valid)(std::string_view),
                              const std::string& complaint)
{
    const int idx = IdxForGet(key, operation);
    if (idx < 0) return;
    const TParamItem& item = m_Items[idx];
    // An item is checked only when it has a control and that control is enabled. Disabled or
    // control-less items are never reported.
    if (item.m_pControl && item.m_pControl->IsEnabled() && !valid(item.m_strValue))
        AddMsg_IsValid(DisplayName(item) + complaint);
}

// The complaint is empty here, so the message shows only the item's display name.
void TParamCommon::CheckIntValValid(std::string_view key) { CheckValue(key, "CheckIntValValid", IsInt, ""); }

void TParamCommon::CheckFltValValid(std::string_view key) { CheckValue(key, "CheckFltValValid", IsNumber, ""); }

void TParamCommon::CheckFltValGreaterThanZero(std::string_view key)
{
    CheckValue(key, "CheckFltValGreaterThanZero", IsPositiveNumber, kGreaterThanZero);
}

void TParamCommon::CheckFltValGreaterEqualZero(std::string_view key)
{
    CheckValue(key, "CheckFltValGreaterEqualZero", IsNonNegativeNumber, kGreaterEqualZero);
}

void TParamCommon::CheckIntValGreaterThanZero(std::string_view key)
{
    CheckValue(key, "CheckIntValGreaterThanZero", IsPositiveInt, kGreaterThanZero);
}

void TParamCommon::CheckIntValGreaterEqualZero(std::string_view key)
{
    CheckValue(key, "CheckIntValGreaterEqualZero", IsNonNegativeInt, kGreaterEqualZero);
}
