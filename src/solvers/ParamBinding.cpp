/*
 * Moves item values between a keyword set and the toolkit-free dialog controls bound to its items.
 * InitUI runs first to fill combo boxes and attach the change handler and hints. SetToUI and
 * SetToUIEach then push each stored value into its control according to the control's kind.
 * SetFromUI and IsUpdated read a control back through UIValue, which turns a check box into
 * TrueText or FalseText and a memo's lines into one value.
 */
#include "model/Message.h"
#include "solvers/ParamCommon.h"

#include <algorithm>

namespace {

// Position of text in list, or -1 when absent; with repeated entries the first one is returned.
int IndexOf(const std::vector<std::string>& list, const std::string& text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void ShowInvalidComponent() { ShowMessage("ERROR: Invalid Component", EMsgType::Error); }

} // namespace

void TParamCommon::InitUI(const IParamControl::ChangeHandler& handler)
{
    for (const TParamItem& item : m_Items) {
        IParamControl* control = item.m_pControl;
        if (!control) continue;
        // Choices are reset only when they differ, so a combo already holding the right list keeps
        // its selection. Otherwise the shown text is reselected if it is still a choice, else
        // entry 0; -1 is passed only for an empty list. E.g. old text "B" with new choices
        // {"A","C"} gives idx -1, so "A" is selected.
        if (item.IsCombo() && control->GetChoices() != item.m_Choices) {
            const std::string oldText = control->GetText();
            control->SetChoices(item.m_Choices);
            const int idx = IndexOf(item.m_Choices, oldText);
            control->SelectIndex(idx >= 0 || item.m_Choices.empty() ? idx : 0);
        }
        // An existing handler is kept, so a repeated InitUI never replaces it.
        if (!control->HasChangeHandler()) control->SetChangeHandler(handler);
        control->SetHint(item.m_strHint);
    }
}

void TParamCommon::SetToUI()
{
    for (int idx = 0; idx < GetNumItems(); ++idx) SetToUIEach(idx);
}

void TParamCommon::SetToUIEach(int idx)
{
    if (!GetItem(idx)) return;
    const TParamItem& item = m_Items[idx];
    IParamControl* control = item.m_pControl;
    if (!control) return;
    const std::string& value = item.m_strValue;
    switch (control->Kind()) {
    case EParamControlKind::CheckBox: control->SetChecked(value == m_strTrue); break;
    case EParamControlKind::Edit: control->SetText(value); break;
    // A value missing from the entries is still shown as typed text here, whereas a list combo
    // below gets -1, meaning no selection.
    case EParamControlKind::EditableCombo:
        if (const int entry = IndexOf(control->GetChoices(), value); entry >= 0)
            control->SelectIndex(entry);
        else
            control->SetText(value);
        break;
    case EParamControlKind::ListCombo: control->SelectIndex(IndexOf(control->GetChoices(), value)); break;
    case EParamControlKind::Memo: control->SetLines(SplitParamLines(value)); break;
    }
}

std::string TParamCommon::UIValue(const TParamItem& item) const
{
    // Precondition: the item has a control; IsUpdated checks m_pControl first and SetFromUI passes
    // an item found by its control.
    const IParamControl& control = *item.m_pControl;
    switch (control.Kind()) {
    case EParamControlKind::CheckBox: return BoolText(control.IsChecked());
    case EParamControlKind::Memo: return JoinParamLines(control.GetLines());
    default: return control.GetText();
    }
}

void TParamCommon::SetFromUI(const IParamControl* control)
{
    // An unknown or null control is reported and leaves every item unchanged.
    const int idx = CompToIdx(control);
    if (idx < 0) {
        ShowInvalidComponent();
        return;
    }
    m_Items[idx].m_strValue = UIValue(m_Items[idx]);
}

bool TParamCommon::IsUpdated() const
{
    return std::any_of(m_Items.begin(), m_Items.end(), [this](const TParamItem& item) {
        // Items without a control never count as changed.
        return item.m_pControl && UIValue(item) != item.m_strValue;
    });
}

void TParamCommon::EnableLabel()
{
    for (const TParamItem& item : m_Items)
        if (item.m_pControl && item.m_pLabel) item.m_pLabel->SetEnabled(item.m_pControl->IsEnabled());
}

bool TParamCommon::CheckEnabled(std::string_view key) const
{
    const int idx = IdxForGet(key, "CheckEnabled");
    return idx >= 0 && m_Items[idx].m_pControl && m_Items[idx].m_pControl->IsEnabled();
}

void TParamCommon::ChangeEnabled(std::string_view key, bool enabled)
{
    const int idx = IdxForGet(key, "ChangeEnabled");
    if (idx < 0) return;
    const TParamItem& item = m_Items[idx];
    if (!item.m_pControl) {
        ShowInvalidComponent();
        return;
    }
    item.m_pControl->SetEnabled(enabled);
    if (item.m_pLabel) item.m_pLabel->SetEnabled(enabled);
}
