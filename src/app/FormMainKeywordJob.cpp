// Calculation -> Keyword Text Job: the solvers whose input the user writes
// as a keyword text around the coordinate placeholder.
#include "app/FormMain.h"
#include "app/FormTextEditor.h"
#include "jobs/Env.h"
#include "solvers/CoordinatePlaceholder.h"
#include "solvers/KeywordJob.h"

#include <QInputDialog>
#include <QPlainTextEdit>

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
    if (!CanRunProjJob()) return;
    const RSolverFamilyMember* member = AskFamilyMember(this);
    if (!member) return;
    // The text is the solver's default file: what is saved here is what the
    // next job (and "-run" without "-keywords") starts from.
    TFormTextEditor editor(TEnv::GetUserPrefPath() + std::string(member->m_defaultFile), this);
    if (editor.Text()->toPlainText().isEmpty()) {
        const std::vector<std::string> initial =
            member->m_builtinKeyword ? member->m_builtinKeyword() : std::vector<std::string>{std::string(kXyzPlaceholder)};
        for (const std::string& line : initial) editor.Text()->appendPlainText(QString::fromStdString(line));
    }
    if (editor.exec() != QDialog::Accepted) return;
    const std::optional<std::vector<std::string>> keyword = ReadFamilyKeyword(*member, "");
    if (!keyword) return;
    RunProjJob(
        std::string(SolverKey(member->m_solver)),
        [&](const RSpotJobSetting& setting) {
            return GenerateKeywordProjJob(m_proj, m_model, *member, *keyword, setting);
        },
        true);
}
