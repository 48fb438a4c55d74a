/*
 * Builds the Gaussian keyword dialog on top of TFormSolverSetting: four tab pages of controls
 * taken from the kPages table, each control and label bound by key to a TGaussianParam. The
 * constructor collects these bindings and captures them in the factory passed to InitSets. That
 * factory builds each set with the program's nproc and resets it to the default keyword text from
 * the user preference path. SetKeyword loads the working set and pushes it to the controls, while
 * GetKeyword reads the committed set. Easy Setup, Save Default and Clear Default all act on the
 * working set and refresh the controls when they change it.
 */
#include "app/FormGaussianSetting.h"
#include "app/DefaultKeywordFile.h"
#include "app/FormGaussianEasySetup.h"
#include "app/ParamControls.h"
#include "jobs/Env.h"
#include "solvers/GaussianParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

// Combo is read-only, EditableCombo also takes typed values, Edit is one line, Memo is several
// lines, Check is a box.
enum class EKind { Combo, EditableCombo, Edit, Memo, Check };

struct RControlSpec {
    const char* key;
    const char* caption;
    EKind kind;
};

// Each pair is a tab caption and its rows in order; each key names an item of the Gaussian set and
// is also the key Control() looks up.
const std::vector<std::pair<const char*, std::vector<RControlSpec>>> kPages{
    {"General",
     {{"NPROC", "nprocshared", EKind::EditableCombo},
      {"LINK0", "Link 0", EKind::Memo},
      {"COMMENT", "Title", EKind::Memo},
      {"CHARGE", "Charge", EKind::EditableCombo},
      {"MULTIPLICITY", "Multiplicity", EKind::EditableCombo},
      {"ONIOMCM", "Additional Chg./Multi.", EKind::Edit},
      {"FORMAT", "Coordinate format", EKind::Combo}}},
    {"Method",
     {{"PRINT", "Print", EKind::EditableCombo},
      {"HAMILTO", "Method", EKind::EditableCombo},
      {"BASIS", "Basis", EKind::EditableCombo},
      {"POP", "Population", EKind::EditableCombo},
      {"SCF", "SCF", EKind::EditableCombo},
      {"SCRF", "Solvent", EKind::EditableCombo},
      {"DISPERSION", "Empirical Dispersion", EKind::EditableCombo}}},
    {"Job",
     {{"CALCTYPE", "Opt/IRC", EKind::EditableCombo},
      {"OPTCYC", "OptMaxCyc", EKind::EditableCombo},
      {"FREQ", "Freq", EKind::EditableCombo},
      {"TD", "TD", EKind::EditableCombo},
      {"NMR", "NMR", EKind::EditableCombo}}},
    {"Options",
     {{"GFINPUT", "gfinput", EKind::Check},
      {"GFPRINT", "gfprint", EKind::Check},
      {"NOSYMM", "nosymm", EKind::Check},
      {"GUESSREAD", "guess=read", EKind::Check},
      {"GEOMCHECK", "geom=check", EKind::Check},
      {"FCHK", "fchk", EKind::Check},
      {"OTHERS", "Others", EKind::Edit},
      {"TEXT2", "After coordinates", EKind::Memo}}},
};

int ProgramNproc() { return TEnv::Settings().Values().m_calculation.m_gaussianNproc; }

} // namespace

TFormGaussianSetting::TFormGaussianSetting(QWidget* parent) : TFormSolverSetting(parent)
{
    setWindowTitle("Gaussian Keyword Setup");
    // Maps each key to its control wrapper and label, so a set built later can read and write the
    // widgets by key.
    TGaussianParam::TBindings bindings;
    for (const auto& [caption, specs] : kPages) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        for (const RControlSpec& spec : specs) {
            auto* label = new QLabel(tr(spec.caption));
            QWidget* widget = nullptr;
            IParamControl* control = nullptr;
            switch (spec.kind) {
            case EKind::Combo:
            case EKind::EditableCombo: {
                auto* combo = new QComboBox;
                combo->setEditable(spec.kind == EKind::EditableCombo);
                control = ParamControl(combo);
                widget = combo;
                break;
            }
            case EKind::Edit: {
                auto* edit = new QLineEdit;
                control = ParamControl(edit);
                widget = edit;
                break;
            }
            case EKind::Memo: {
                auto* memo = new QPlainTextEdit;
                // Caps memo rows at 80 pixels so the multi-line fields do not push the other rows
                // off the page.
                memo->setMaximumHeight(80);
                control = ParamControl(memo);
                widget = memo;
                break;
            }
            case EKind::Check: {
                auto* box = new QCheckBox;
                control = ParamControl(box);
                widget = box;
                break;
            }
            }
            form->addRow(label, widget);
            m_controls.insert(spec.key, widget);
            // A key listed twice would keep only its last control here and in m_controls, though
            // both rows would still show.
            bindings[spec.key] = {control, ParamLabel(label)};
        }
        Tabs()->addTab(page, tr(caption));
    }
    auto* buttons = new QHBoxLayout;
    auto* saveDefault = new QPushButton(tr("Save as Default Settings"));
    auto* clearDefault = new QPushButton(tr("Clear Default Settings"));
    auto* easy = new QPushButton(tr("Easy Setup"));
    buttons->addWidget(easy);
    buttons->addWidget(saveDefault);
    buttons->addWidget(clearDefault);
    // The button row goes at position 1 of the base dialog's layout, only when that layout is a
    // QVBoxLayout; with any other layout it is not added.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertLayout(1, buttons);
    connect(easy, &QPushButton::clicked, this, &TFormGaussianSetting::EasySetupC);
    connect(saveDefault, &QPushButton::clicked, this, &TFormGaussianSetting::SaveDefaultC);
    connect(clearDefault, &QPushButton::clicked, this, &TFormGaussianSetting::ClearDefaultC);

    // The bindings are captured by value, so the factory still works after the constructor
    // returns, whenever InitSets needs a new set.
    InitSets([bindings] {
        auto set = std::make_unique<TGaussianParam>(ProgramNproc(), bindings);
        set->Reset(TEnv::GetUserPrefPath());
        return set;
    });
}

// The static_cast relies on the working set having been made by the factory above.
TGaussianParam& TFormGaussianSetting::Param() { return static_cast<TGaussianParam&>(Working()); }

void TFormGaussianSetting::SetKeyword(const std::vector<std::string>& keyword)
{
    // Text that is not Gaussian's is discarded, and the set falls back to the default keyword
    // text.
    if (!IsGaussianKeyword(keyword)) Param().Reset(TEnv::GetUserPrefPath());
    else Param().SetFromStoredKeyword(keyword);
    Param().SetToUI();
}

std::vector<std::string> TFormGaussianSetting::GetKeyword()
{
    // Reads the committed set rather than the working one, so edits that were not committed are
    // not returned.
    return static_cast<TGaussianParam&>(Committed()).GetKeyword();
}

void TFormGaussianSetting::EasySetupC()
{
    // Easy Setup edits the working set in place and gets its own copy of the picked atoms.
    TFormGaussianEasySetup easy(Param(), m_scanAtoms, this);
    // When Easy Setup is cancelled or refused, the set is unchanged, so the controls need no
    // refresh.
    if (easy.exec() == QDialog::Accepted) Param().SetToUI();
}

// Saves the working set as it stands, including edits that have not been committed.
void TFormGaussianSetting::SaveDefaultC() { SaveDefaultKeywordFile(TGaussianParam::kDefaultFile, Param().GetKeyword()); }

void TFormGaussianSetting::ClearDefaultC()
{
    // When clearing does not happen, the set and controls stay as they are; otherwise the reset
    // reads the preference folder without the saved default.
    if (!ClearDefaultKeywordFile(TGaussianParam::kDefaultFile)) return;
    Param().Reset(TEnv::GetUserPrefPath());
    Param().SetToUI();
}
