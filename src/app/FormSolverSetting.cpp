/*
 * Provides the base of solver set-up dialogs: a tab widget filled by subclasses above Load/Save
 * and OK/Cancel buttons. InitSets must run after the subclass has created its controls. It creates
 * the committed, working and spare keyword sets from one factory and binds the controls to the
 * working set. Load and Save move the working set to and from a file. OK commits the working set
 * into the committed one only if IsValid allows it, and Cancel copies the committed set back into
 * the working set and its controls. Subclasses override IsValid and the two file-name hooks.
 */
#include "app/FormSolverSetting.h"
#include "model/Message.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSolverSetting::TFormSolverSetting(QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this))
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* load = buttons->addButton(tr("&Load..."), QDialogButtonBox::ActionRole);
    QPushButton* save = buttons->addButton(tr("&Save..."), QDialogButtonBox::ActionRole);
    load->setObjectName("LoadSettingButton");
    save->setObjectName("SaveSettingButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormSolverSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormSolverSetting::reject);
    connect(load, &QPushButton::clicked, this, &TFormSolverSetting::LoadSetting);
    connect(save, &QPushButton::clicked, this, &TFormSolverSetting::SaveSetting);
    // The two shortcuts exist only while the dialog does, because they are parented to it.
    connect(new QShortcut(QKeySequence("Ctrl+]"), this), &QShortcut::activated, this, [this] { StepTab(1); });
    connect(new QShortcut(QKeySequence("Ctrl+["), this), &QShortcut::activated, this, [this] { StepTab(-1); });
}

void TFormSolverSetting::InitSets(const SetFactory& factory)
{
    m_committed = factory();
    m_working = factory();
    m_spare = factory();
    // Each control reports its change back into the working set, so the working set always holds
    // what the controls show.
    m_working->InitUI([this](IParamControl* control) { m_working->SetFromUI(control); });
    m_working->SetToUI();
}

QString TFormSolverSetting::SettingFileFilter() const
{
    return QString::fromStdString(std::string(SolverDisplayName(m_working->Solver()))) + " Setting File (*." +
           QString::fromStdString(m_working->FileTag()) + ")";
}

void TFormSolverSetting::LoadSetting()
{
    const QString file = AskLoadFileName(SettingFileFilter());
    // A cancelled dialog or a failed load leaves both the set and the controls unchanged.
    if (file.isEmpty() || !m_working->LoadChild(file.toStdString())) return;
    m_working->SetToUI();
}

void TFormSolverSetting::SaveSetting()
{
    const QString file = AskSaveFileName(SettingFileFilter());
    if (file.isEmpty() || !m_working->SaveChild(file.toStdString())) return;
    ShowMessage(file.toStdString() + " has been successfully saved.");
}

void TFormSolverSetting::StepTab(int step)
{
    const int count = m_tabs->count();
    for (int k = 1; k <= count; ++k) {
        // The extra "+ count, % count" keeps the index non-negative, because C++ % keeps the sign
        // of a negative operand. With 4 tabs, step -1 from page 0 gives (-1 % 4 + 4) % 4 = 3, and
        // step 1 from page 3 gives 0. With no tabs the loop never runs, so there is no modulo by
        // zero.
        const int page = ((m_tabs->currentIndex() + step * k) % count + count) % count;
        // Disabled pages are skipped. If no other page is enabled, k reaches count, the loop lands
        // back on the current page and the current page stays.
        if (m_tabs->isTabEnabled(page)) {
            m_tabs->setCurrentIndex(page);
            return;
        }
    }
}

void TFormSolverSetting::accept()
{
    // A failed check keeps the dialog open with the working edits intact.
    if (!IsValid(*m_working)) return;
    m_committed->AssignChild(*m_working);
    QDialog::accept();
}

void TFormSolverSetting::reject()
{
    // Restoring from the committed set makes the next opening show the last accepted values, not
    // the abandoned edits.
    m_working->AssignChild(*m_committed);
    m_working->SetToUI();
    QDialog::reject();
}

bool TFormSolverSetting::IsValid(TParamCommon&) { return true; }

QString TFormSolverSetting::AskLoadFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(this, tr("Load Setting"), QString(), filter);
}

QString TFormSolverSetting::AskSaveFileName(const QString& filter)
{
    QFileDialog dialog(this, tr("Save Setting"), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(m_working->FileTag()));
    // setDefaultSuffix appends the solver's file tag to a name typed without an extension.
    // value(0) yields an empty string if no file was selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
