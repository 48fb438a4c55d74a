/*
 * Shows six labelled combo boxes bound by key to a TGamessEasyParam. Its charge, multiplicity,
 * functional and solvent start from the given TGamessParam's non-empty values. Only OK writes the
 * choices back into that object through ApplyTo; Cancel leaves it as it was.
 */
#include "app/FormGamessEasySetup.h"
#include "app/ParamControls.h"
#include "solvers/GamessParam.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

namespace {

const std::vector<std::pair<const char*, const char*>> kRows{
    {"CALC", "Calculation"}, {"DFTTYP", "Functional"}, {"BASIS", "Basis set"},
    {"ICHARG", "Charge"},    {"MULT", "Multiplicity"}, {"SOLVNT", "Solvent"},
};

} // namespace

TFormGamessEasySetup::TFormGamessEasySetup(TGamessParam& param, QWidget* parent) : QDialog(parent), m_param(param)
{
    setWindowTitle(tr("GAMESS Easy Setup"));
    auto* form = new QFormLayout(this);
    TParamBindings bindings;
    for (const auto& [key, caption] : kRows) {
        auto* combo = new QComboBox;
        // Only charge and multiplicity accept typed text; the other rows keep to their combo
        // items.
        combo->setEditable(std::string_view(key) == "ICHARG" || std::string_view(key) == "MULT");
        auto* label = new QLabel(tr(caption));
        form->addRow(label, combo);
        m_controls.insert(key, combo);
        bindings[key] = {ParamControl(combo), ParamLabel(label)};
    }
    m_easy = std::make_unique<TGamessEasyParam>(bindings);
    // The structure's current charge, multiplicity, functional and solvent are the starting choices.
    for (const char* key : {"DFTTYP", "ICHARG", "MULT", "SOLVNT"})
        if (!param.GetValStr(key).empty()) m_easy->SetVal(key, param.GetValStr(key));
    // The callback forwards each changed control to SetFromUI, so m_easy follows the user's edits;
    // SetToUI then shows the starting values.
    m_easy->InitUI([this](IParamControl* control) { m_easy->SetFromUI(control); });
    m_easy->SetToUI();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormGamessEasySetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormGamessEasySetup::reject);
}

void TFormGamessEasySetup::accept()
{
    // m_param is the caller's object, written before the dialog closes.
    m_easy->ApplyTo(m_param);
    QDialog::accept();
}
