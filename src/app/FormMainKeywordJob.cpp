// Calculation -> Keyword Text Job: the solvers whose input the user writes
// as a keyword text around the coordinate placeholder.
#include "app/FormMain.h"
#include "app/FormSpotJobSetting.h"
#include "app/FormTextEditor.h"
#include "app/FrameProjTree.h"
#include "jobs/Env.h"
#include "model/Message.h"
#include "solvers/CoordinatePlaceholder.h"
#include "solvers/KeywordJob.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {

// The member the user picks by its display name; nullptr on Cancel.
const RSolverFamilyMember* AskFamilyMember(QWidget* parent)
{
    QStringList names;
    for (const RSolverFamilyMember& member : SolverFamily())
        names << QString::fromUtf8(SolverDisplayName(member.m_solver).data(),
                                   static_cast<qsizetype>(SolverDisplayName(member.m_solver).size()));
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent, QObject::tr("Keyword Text Job"), QObject::tr("Solver:"), names, 0, false, &ok);
    if (!ok) return nullptr;
    return &SolverFamily()[static_cast<size_t>(names.indexOf(chosen))];
}

} // namespace

void TFormMain::RunKeywordJobC()
{
    if (m_proj.GetFileProj().empty()) {
        ShowMessage("Create or open a project first: jobs run in its working folders.", EMsgType::Error);
        return;
    }
    if (m_model.GetAtomCount() == 0) {
        ShowMessage("There is no structure to calculate.", EMsgType::Error);
        return;
    }
    const RSolverFamilyMember* member = AskFamilyMember(this);
    if (!member) return;
    // The text is the solver's default file: what is saved here is what the
    // next job (and "-run" without "-keywords") starts from.
    TFormTextEditor editor(TEnv::GetUserPrefPath() + std::string(member->m_defaultFile), this);
    if (editor.Text()->toPlainText().isEmpty())
        editor.Text()->setPlainText(QString::fromUtf8(kXyzPlaceholder.data(), kXyzPlaceholder.size()) + "\n");
    if (editor.exec() != QDialog::Accepted) return;
    const std::optional<std::vector<std::string>> keyword = ReadFamilyKeyword(*member, "");
    if (!keyword) return;
    TFormSpotJobSetting dialog(GetSpotJobSettingInit(std::string(SolverKey(member->m_solver))), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const RSpotJobSetting& setting = dialog.Setting();
    const std::optional<RProjJob> job = GenerateKeywordProjJob(m_proj, m_model, *member, *keyword, setting);
    m_projTree->Rebuild();
    if (!job) return;
    if (setting.m_bDoNotRun) {
        statusBar()->showMessage(tr("Saved input files"));
        return;
    }
    if (StartProjJob(m_proj, *job, setting.m_nProc, true))
        statusBar()->showMessage(tr("Started %1").arg(QString::fromStdString(job->m_jobName)));
}
