// File and structure commands of the main window.
#include "app/Batch.h"
#include "app/DialogFilters.h"
#include "app/ElementSelector.h"
#include "app/FormMain.h"
#include "app/OpenWithProgress.h"
#include "app/Startup.h"
#include "fileio/OpenFile.h"
#include "jobs/Env.h"
#include "jobs/ProjOpen.h"
#include "model/AtomParam.h"
#include "model/EditHistory.h"
#include "view/ThreeView3D.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

// The file is read into fresh objects first, so a failed read leaves the current structure and
// frames untouched; the model and frames are moved in only on success.
bool TFormMain::OpenFile(const QString& path)
{
    TMainModel loaded;
    TAnimationModel frames;
    if (!OpenWithProgress(path.toStdString(), loaded, frames, this)) return false;
    m_model = std::move(loaded);
    m_anim = std::move(frames);
    StructureReplaced();
    SequenceReplaced();
    return true;
}

void TFormMain::RunCommandLine(const std::vector<std::string>& args)
{
    // The standard structure actions are wrapped: -project is handled here, and every other option
    // falls through to the previous handler.
    RCommandLineActions actions = StructureActions(m_model, m_anim);
    // "-project" opens the project in the window; the options after it act on its structure.
    actions.runTool = [this, others = actions.runTool](const std::string& option,
                                                       const std::vector<std::string>& optionArgs) {
        if (option != "-project") return others(option, optionArgs);
        TProj proj;
        // Only the first argument is used. An opened project brings its own structure (true),
        // while a created one keeps the current structure.
        const EProjOpenResult result = OpenOrCreateProj(optionArgs.front(), m_model, proj);
        if (result == EProjOpenResult::Failed) return false;
        ShowProject(std::move(proj), result == EProjOpenResult::Opened);
        return true;
    };
    TCommandLine::Process(args, actions);
    // The refresh runs after all options, as if a new structure had been opened.
    StructureReplaced();
    SequenceReplaced();
}

void TFormMain::StructureReplaced()
{
    // Snapshots of another structure must not come back into this one.
    TEditHistory::ClearStack();
    // A structure without a path is not added to recent files.
    if (!m_model.GetFilePath().empty()) RememberFile(QString::fromStdString(m_model.GetFilePath()));
    StructureChanged();
    m_view->ResetCamera();
}

bool TFormMain::AppendFile(const QString& path)
{
    // The callback saves an undo snapshot of m_model and clears redo when the append calls it. A
    // failed append skips the refresh.
    if (!::AppendFile(path.toStdString(), m_model,
                      [this] { return TEditHistory::SaveUndoStackAndClearRedo(m_model); }))
        return false;
    StructureChanged();
    return true;
}

bool TFormMain::SaveFile(const QString& path)
{
    if (!SaveStructure(path.toStdString(), m_model)) return false;
    RememberFile(path);
    RefreshTitle();
    return true;
}

void TFormMain::NewC()
{
    if (!AskSaveChanges()) return;
    // New and Close perform the same reset: an empty model, no frames and no undo history.
    m_model.Init();
    m_anim.Clear();
    TEditHistory::ClearStack();
    StructureChanged();
    SequenceReplaced();
}

void TFormMain::OpenC()
{
    if (!AskSaveChanges()) return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), QString(), OpenDialogFilter());
    if (!path.isEmpty()) OpenFile(path);
}

void TFormMain::AppendC()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Append"), QString(), OpenDialogFilter());
    if (!path.isEmpty()) AppendFile(path);
}

bool TFormMain::SaveC()
{
    // A structure without a path goes through Save As, so the result also reflects a cancelled
    // dialog.
    if (m_model.GetFilePath().empty()) return SaveAsC();
    return SaveFile(QString::fromStdString(m_model.GetFilePath()));
}

bool TFormMain::SaveAsC()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save As"),
                                                      QString::fromStdString(m_model.GetFilePath()), SaveDialogFilter());
    // Returns false when the dialog is cancelled.
    return !path.isEmpty() && SaveFile(path);
}

void TFormMain::CloseC()
{
    if (!AskSaveChanges()) return;
    m_model.Init();
    m_anim.Clear();
    TEditHistory::ClearStack();
    StructureChanged();
    SequenceReplaced();
}

void TFormMain::ColorSetC(int set)
{
    // On failure nothing is saved or refreshed; on success the settings are saved and the element
    // selector and view pick up the new colors.
    if (!TAtomParam::LoadColorSet(set, TEnv::GetZVXPath(), TEnv::GetUserPrefPath() + TAtomParam::kUserFileName)) {
        ShowMessage("ERROR: Failed to load the color set " + TAtomParam::ColorSetFileName(set), EMsgType::Error);
        return;
    }
    TEnv::SaveSettings();
    m_elements->Refill();
    StructureChanged();
}
