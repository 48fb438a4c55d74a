/*
 * Builds the Easy Setup dialog from a fixed table of easy items and applies the chosen values to a
 * Gaussian keyword set held by reference. The constructor makes one control per table entry and
 * fills the combo boxes from the choices and defaults of a TGaussianEasyParam built with the
 * program's nproc setting. Apply reads every control back into a fresh easy set and updates a copy
 * of the keyword set, reset first when the box is ticked. The copy goes back into the referenced
 * set only when that update succeeds, and accept closes the dialog only then.
 */
#include "app/FormGaussianEasySetup.h"
#include "jobs/Env.h"
#include "solvers/GaussianEasyParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include <memory>

namespace {

// Key, caption, and whether typed values are accepted.
struct REasyControl {
    const char* key;
    const char* caption;
    bool editable;
};

// Row order here is both the order of the form rows and the order in which Apply sets the values;
// each key is passed unchanged to the easy set's KeyToIdx, GetValStr and SetVal.
const REasyControl kControls[] = {
    {"CALCTYPE", "Calculation", false}, {"PROPERTY", "Property", false}, {"HAMILT", "Method", true},
    {"BASIS", "Basis", true},           {"SCRF", "Solvent", true},       {"CHARGE", "Charge", true},
    {"MULTIPLICITY", "Multiplicity", true}, {"NPROC", "nproc", true},    {"FR", "IRC direction", false},
    {"SCAN", "Scan", false},            {"SCANTYPE", "Scan type", false}, {"STEP", "Step size", true},
    {"NSTEP", "Number of steps", true}};

// The constructor and Apply both build their sets with this count, so the shown defaults and the
// applied set start from the same nproc.
int ProgramNproc() { return TEnv::Settings().Values().m_calculation.m_gaussianNproc; }

} // namespace

TFormGaussianEasySetup::TFormGaussianEasySetup(TGaussianParam& raw, std::vector<int> scanAtoms, QWidget* parent)
    : QDialog(parent), m_raw(raw), m_scanAtoms(std::move(scanAtoms)), m_reset(new QCheckBox(tr("Reset before applying changes")))
{
    setWindowTitle(tr("Easy Setup"));
    const TGaussianEasyParam defaults(ProgramNproc());
    auto* form = new QFormLayout(this);
    for (const REasyControl& spec : kControls) {
        const QString key = spec.key;
        QWidget* widget = nullptr;
        // SCAN is the only check box; Apply detects it by its type with qobject_cast and sets a
        // bool for it instead of text.
        if (key == "SCAN") {
            widget = new QCheckBox;
        } else if (key == "CALCTYPE" || key == "PROPERTY") {
            auto* combo = new QComboBox;
            // These two combos show captions and keep each choice's value as item data; a doubled
            // "&&" in a caption becomes a single "&" for display.
            for (const auto& choice : key == "CALCTYPE" ? TGaussianEasyParam::CalcTypes() : TGaussianEasyParam::Properties())
                combo->addItem(QString(choice.caption).replace("&&", "&"), QString(choice.value));
            widget = combo;
        } else {
            auto* combo = new QComboBox;
            combo->setEditable(spec.editable);
            // A key the easy set does not know gives no item, so the combo stays without choices,
            // but its current text is still set from the default value.
            const TParamItem* item = defaults.GetItem(defaults.KeyToIdx(spec.key));
            if (item)
                for (const std::string& choice : item->m_Choices) combo->addItem(QString::fromStdString(choice));
            combo->setCurrentText(QString::fromStdString(defaults.GetValStr(spec.key)));
            widget = combo;
        }
        form->addRow(tr(spec.caption), widget);
        m_controls.insert(key, widget);
    }
    m_reset->setChecked(true);
    form->addRow(m_reset);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    // OK goes through the overridden accept, so a failing Apply leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormGaussianEasySetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TFormGaussianEasySetup::Apply()
{
    TGaussianEasyParam easy(ProgramNproc());
    for (const REasyControl& spec : kControls) {
        QWidget* widget = m_controls.value(spec.key);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            easy.SetVal(spec.key, box->isChecked());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Only the calculation type and property combos carry item data; for every other combo
            // currentData is invalid and the typed or selected text is used, trimmed.
            const QVariant value = combo->currentData();
            easy.SetVal(spec.key, (value.isValid() ? value.toString() : combo->currentText()).trimmed().toStdString());
        }
    }
    // The reset happens on a copy, so that a refused preset leaves the set alone.
    TGaussianParam work(ProgramNproc());
    // Assign copies the referenced set into the scratch set, so neither the reset nor a failed
    // update touches m_raw.
    work.Assign(m_raw);
    if (m_reset->isChecked()) work.Reset(TEnv::GetUserPrefPath());
    // On failure m_raw keeps its earlier content; on success the whole updated copy replaces it.
    if (!easy.UpdateRawParam(work, m_scanAtoms)) return false;
    m_raw.Assign(work);
    return true;
}

void TFormGaussianEasySetup::accept()
{
    if (Apply()) QDialog::accept();
}
