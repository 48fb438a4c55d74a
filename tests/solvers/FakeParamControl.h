/*
 * Test doubles for the parameter-control interfaces, holding every piece of widget state in public
 * fields that tests read and set directly. The interface setters only store values, while Type,
 * Tick, TypeLines and Pick store a value and then call the installed change handler, the way a
 * user's edit would. A test can therefore tell whether code under test reacts to user edits and
 * whether its own programmatic updates fire the handler. FakeParamLabel records only its caption
 * and enabled flag.
 */
#pragma once
#include "solvers/ParamControl.h"

#include <string>
#include <vector>

// A control without a widget: keeps its state in fields, and Type/Tick/
// TypeLines/Pick stand for the user's edits (they call the handler).
class FakeParamControl : public IParamControl {
public:
    explicit FakeParamControl(EParamControlKind kind, std::vector<std::string> choices = {})
        : kind(kind), choices(std::move(choices))
    {
    }

    EParamControlKind kind;
    bool enabled = true;
    std::string text;
    bool checked = false;
    std::vector<std::string> lines;
    std::vector<std::string> choices;
    int selected = -1;
    // Counts SetChoices calls, so a test can check how often the list was rebuilt.
    int choiceReplacements = 0;
    std::string hint;
    ChangeHandler handler;

    void Type(const std::string& t)
    {
        text = t;
        Changed();
    }
    void Tick(bool b)
    {
        checked = b;
        Changed();
    }
    void TypeLines(const std::vector<std::string>& l)
    {
        lines = l;
        Changed();
    }
    void Pick(int index)
    {
        SelectIndex(index);
        Changed();
    }

    EParamControlKind Kind() const override { return kind; }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool b) override { enabled = b; }
    std::string GetText() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    bool IsChecked() const override { return checked; }
    void SetChecked(bool b) override { checked = b; }
    std::vector<std::string> GetLines() const override { return lines; }
    void SetLines(const std::vector<std::string>& l) override { lines = l; }
    std::vector<std::string> GetChoices() const override { return choices; }
    // Replacing the list also clears the selection and the text, as the old index may not exist in
    // the new list.
    void SetChoices(const std::vector<std::string>& c) override
    {
        choices = c;
        ++choiceReplacements;
        SelectIndex(-1);
    }
    // An index outside the list, including -1, leaves the text empty rather than reading past the
    // end.
    void SelectIndex(int index) override
    {
        selected = index;
        text = index >= 0 && index < static_cast<int>(choices.size()) ? choices[index] : "";
    }
    void SetHint(const std::string& h) override { hint = h; }
    bool HasChangeHandler() const override { return static_cast<bool>(handler); }
    void SetChangeHandler(ChangeHandler h) override { handler = std::move(h); }

private:
    // Does nothing until a handler is installed, so edits made before SetChangeHandler are silent.
    void Changed()
    {
        if (handler) handler(this);
    }
};

class FakeParamLabel : public IParamLabel {
public:
    explicit FakeParamLabel(std::string caption) : caption(std::move(caption)) {}
    std::string caption;
    bool enabled = true;
    std::string Caption() const override { return caption; }
    void SetEnabled(bool b) override { enabled = b; }
};
