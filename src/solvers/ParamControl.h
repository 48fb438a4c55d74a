#pragma once
#include <functional>
#include <string>
#include <vector>

// What a keyword set asks of the dialog control that edits one of its items,
// so that the set itself stays free of any widget toolkit.

enum class EParamControlKind {
    CheckBox,
    Edit,
    EditableCombo, // a combo box whose text can be typed
    ListCombo,     // a combo box limited to its entries
    Memo,          // several lines of text
};

class IParamControl {
public:
    using ChangeHandler = std::function<void(IParamControl*)>;

    virtual ~IParamControl() = default;
    virtual EParamControlKind Kind() const = 0;

    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

    // The setters below never call the change handler: it reports the
    // user's edits only.

    // Edits and combo boxes (the shown text; empty when a list combo has no
    // entry selected).
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool IsChecked() const = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual std::vector<std::string> GetLines() const = 0;
    virtual void SetLines(const std::vector<std::string>& lines) = 0;

    // Combo boxes: the entries, and selecting one by position (-1: none).
    virtual std::vector<std::string> GetChoices() const = 0;
    virtual void SetChoices(const std::vector<std::string>& choices) = 0;
    virtual void SelectIndex(int index) = 0;

    // Shown while the pointer rests on the control; none when empty.
    virtual void SetHint(const std::string& hint) = 0;

    // Called after each edit: a change of text, or a click on a check box.
    virtual bool HasChangeHandler() const = 0;
    virtual void SetChangeHandler(ChangeHandler handler) = 0;
};

// The caption beside a control, greyed out together with it.
class IParamLabel {
public:
    virtual ~IParamLabel() = default;
    virtual std::string Caption() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};
