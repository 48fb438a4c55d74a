/*
 * Classifies an item by its bound control, and converts multi-line values between a list of lines
 * and the single stored text.
 */
#include "solvers/ParamItem.h"
#include "fileio/Mol.h"
#include "solvers/ParamControl.h"

bool TParamItem::IsMultiLine() const
{
    // The kHintVirtualMemo hint marks an item multi-line even without a memo control.
    return (m_pControl && m_pControl->Kind() == EParamControlKind::Memo) || m_strHint == kHintVirtualMemo;
}

bool TParamItem::IsCombo() const
{
    return m_pControl &&
           (m_pControl->Kind() == EParamControlKind::EditableCombo || m_pControl->Kind() == EParamControlKind::ListCombo);
}

std::vector<std::string> SplitParamLines(const std::string& value) { return SplitLines(value); }

std::string JoinParamLines(const std::vector<std::string>& lines)
{
    std::string text;
    // No trailing break is added: {"a","b"} gives "a\r\nb".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kParamLineBreak;
        text += lines[i];
    }
    return text;
}
