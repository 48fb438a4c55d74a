/*
 * A modal dialog that edits a copy of the job setting it was opened with. On OK, accept runs
 * ValidateJobSetting first; for local jobs it then checks for a CheckLocalJob error and after that
 * asks its confirmation question. The first failure leaves the dialog open with the copy
 * unchanged. Only when every check passes are the widget values written into the copy and the
 * dialog closed, so a caller reads Setting() after exec returns Accepted. EditTemplateC opens the
 * chosen template in a modal editor.
 */
#include "app/FormSpotJobSetting.h"
#include "app/FormTextEditor.h"
#include "jobs/Env.h"
#include "jobs/JobScript.h"
#include "jobs/TemplateScript.h"
#include "model/Message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLineEdit>

// m_setting starts as a full copy of init, so fields this dialog never shows, such as the solver,
// profile and result, come back unchanged from Setting().
TFormSpotJobSetting::TFormSpotJobSetting(const RSpotJobSetting& init, QWidget* parent)
    : QDialog(parent), m_setting(init), m_prefix(new QLineEdit(QString::fromStdString(init.m_sPrefix), this)),
      m_nProc(new QLineEdit(QString::number(init.m_nProc), this)),
      m_nThread(new QLineEdit(QString::number(init.m_nThread), this)), m_options(new QComboBox(this)),
      m_doNotRun(new QCheckBox(tr("Only write the input files"), this)), m_template(new QComboBox(this))
{
    setWindowTitle(tr("Job Setting"));
    m_options->setEditable(true);
    m_options->setToolTip(QString::fromStdString(GetAliasHelpText()));
    // The current option is added first, so it is the combo's initial selection ahead of the
    // default choices.
    m_options->addItem(QString::fromStdString(init.m_sOption));
    for (const std::string& choice : GetListOptionDefaultChoices()) m_options->addItem(QString::fromStdString(choice));
    m_doNotRun->setChecked(init.m_bDoNotRun);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Working folder prefix"), m_prefix);
    form->addRow(tr("# of MPI Procs"), m_nProc);
    form->addRow(tr("# of Threads"), m_nThread);
    form->addRow(tr("Queue options"), m_options);
    // The empty entry is the program's own script.
    m_template->addItem(QString());
    for (const std::string& name : GetTemplateScriptList()) m_template->addItem(QString::fromStdString(name));
    // The template combo is not editable, so an unknown name matches no item and the selection
    // stays on the empty first entry.
    m_template->setCurrentText(QString::fromStdString(init.m_sTemplate));
    auto* editTemplate = new QPushButton(tr("Edit"), this);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_template, 1);
    templateRow->addWidget(editTemplate);
    form->addRow(tr("Script template"), templateRow);
    connect(editTemplate, &QPushButton::clicked, this, &TFormSpotJobSetting::EditTemplateC);
    form->addRow(m_doNotRun);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormSpotJobSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormSpotJobSetting::reject);
}

void TFormSpotJobSetting::accept()
{
    // The prefix is trimmed before it is validated and before it is stored, so the value checked
    // is the value saved.
    const std::string prefix = m_prefix->text().trimmed().toStdString();
    // The remote flag passed here is the negation of IsLocal().
    const std::string error = ValidateJobSetting(prefix, m_nProc->text().toStdString(), m_nThread->text().toStdString(),
                                                 !m_setting.IsLocal(), m_setting.m_sProfile, true, EJobType::JobTypeRun);
    if (!error.empty()) {
        ShowMessage(error, EMsgType::Error);
        return;
    }
    // Only local jobs go through the core check, which uses the scan flag set by SetScan and the
    // configured maximum core count.
    if (m_setting.IsLocal()) {
        const RLocalJobCheck check = CheckLocalJob(m_setting.m_sSolver, m_nProc->text().trimmed().toInt(), m_bScan,
                                                   TEnv::Settings().Values().m_calculation.m_jmMaxCores);
        if (!check.error.empty()) {
            ShowMessage(check.error, EMsgType::Error);
            return;
        }
        // Any answer other than Yes, including closing the box, keeps the dialog open with nothing
        // stored.
        if (!check.question.empty() && TMessage::Show(check.question, EMsgType::Confirmation, EMsgButtons::YesNo,
                                                      EMsgResult::No) != EMsgResult::Yes)
            return;
    }
    // The fields are written only here, after every check has passed. A rejected or failed OK
    // leaves m_setting equal to init.
    m_setting.m_sPrefix = prefix;
    // toInt gives 0 for text that is not a number, but the validation above has already passed by
    // this point.
    m_setting.m_nProc = m_nProc->text().trimmed().toInt();
    m_setting.m_nThread = m_nThread->text().trimmed().toInt();
    m_setting.m_sOption = m_options->currentText().toStdString();
    m_setting.m_bDoNotRun = m_doNotRun->isChecked();
    m_setting.m_sTemplate = m_template->currentText().toStdString();
    // The base class closes the dialog with the Accepted result.
    QDialog::accept();
}

// Opens the selected script template in a modal text editor, using the file that
// GetTemplateScriptForEditing returns for that name.
void TFormSpotJobSetting::EditTemplateC()
{
    const std::string name = m_template->currentText().toStdString();
    // The empty entry stands for the program's own script, so there is no template file to open.
    if (name.empty()) {
        ShowMessage("Select a script template to edit.", EMsgType::Information);
        return;
    }
    const std::string file = GetTemplateScriptForEditing(name);
    // An empty path stops here without any message from this method.
    if (file.empty()) return;
    TFormTextEditor editor(file, this);
    editor.exec();
}

// Returns a default setting marked as a local job for the solver; every other field keeps the
// RSpotJobSetting default.
RSpotJobSetting GetSpotJobSettingInit(const std::string& solver)
{
    RSpotJobSetting setting;
    setting.m_Result = EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL;
    setting.m_sSolver = solver;
    return setting;
}
