// Project commands of the main window and its project panes.
#include "app/FormMain.h"
#include "app/FormSaveProj.h"
#include "app/FrameProjTree.h"
#include "app/FrameRecentProj.h"
#include "app/QuietMessages.h"
#include "app/Startup.h"
#include "app/WorkDirDelete.h"
#include "jobs/Env.h"
#include "jobs/ProjOpen.h"
#include "jobs/ProjPaths.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QSplitter>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A project made from an empty window has a structure file that no reader
// accepts, and that is no error: such a project, like one whose file is gone,
// opens with an empty structure saved in its place.
TMainModel ProjStructure(const std::string& path)
{
    // Messages are silenced so an unreadable file raises no error. On failure the empty model
    // still keeps the path, so a later save writes there.
    TMainModel model;
    const ScopedQuietMessages quiet;
    if (!LoadStructure(path, model)) model.SetFilePath(path);
    return model;
}

// The folder of the file opened last; for a file of a project, the folder the
// project lies in, so that a new project does not go inside another.
QString LastOpenedFolder()
{
    const std::vector<std::string>& files = TEnv::Settings().Values().m_fileHistory.m_usedFiles;
    if (files.empty()) return {};
    fs::path folder = fs::path(files.front()).parent_path();
    // The loop walks every ancestor up to the root, and each one whose extension is kProjDirExt
    // moves folder to its parent, so the outermost match wins. Example: /work/x.zvpjdata/run/a.xyz
    // starts at /work/x.zvpjdata/run, matches /work/x.zvpjdata and ends at /work. The loop stops
    // at /, which has no relative part.
    for (fs::path p = folder; p.has_relative_path(); p = p.parent_path())
        if (p.extension() == kProjDirExt) folder = p.parent_path();
    return QString::fromStdString(folder.string());
}

} // namespace

void TFormMain::CreateProjectPanes()
{
    m_projTree = new TFrameProjTree(m_proj, this);
    m_recentProjs = new TFrameRecentProj(this);
    auto* panes = new QSplitter(Qt::Horizontal, this);
    panes->addWidget(m_recentProjs);
    panes->addWidget(m_projTree);
    const RViewSettings& v = TEnv::Settings().Values().m_view;
    // The widths have floors of 150 and 300 pixels. With a saved list width of 100 and a main
    // width of 800, the split is 150 and 700.
    panes->setSizes({std::max(150, v.m_recentProjWidth), std::max(300, v.m_mainWidth - v.m_recentProjWidth)});

    m_projDock = new QDockWidget(tr("Project"), this);
    m_projDock->setObjectName("ProjectDock");
    m_projDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_projDock->setWidget(panes);
    addDockWidget(Qt::BottomDockWidgetArea, m_projDock);
    // The dock is at least 240 pixels high, whatever height was saved.
    resizeDocks({m_projDock}, {std::max(240, v.m_workDirHeight)}, Qt::Vertical);

    connect(m_projTree, &TFrameProjTree::OpenStructureRequested, this, &TFormMain::OpenStructureC);
    connect(m_projTree, &TFrameProjTree::DeleteRequested, this, &TFormMain::DeleteWorkDirC);
    // This call must come after m_projTree exists, since it connects to the tree's signals.
    ConnectRemoteProjActions();
    connect(m_projTree, &TFrameProjTree::OpenResultRequested, this, &TFormMain::OpenResultC);
    connect(m_recentProjs, &TFrameRecentProj::OpenRequested, this, [this](const QString& projFile) {
        // Opening a project from the recent list first offers to save the current structure, and
        // it stops if the user cancels.
        if (AskSaveChanges()) OpenProject(projFile);
    });
    connect(m_recentProjs, &TFrameRecentProj::Deleted, this, &TFormMain::ProjectDeleted);
}

void TFormMain::NewProjectC()
{
    TFormSaveProj dialog(LastOpenedFolder(), this);
    // The dialog starts in the folder from LastOpenedFolder. CreateProject's result is not used
    // here.
    if (dialog.exec() == QDialog::Accepted) CreateProject(dialog.ProjFile());
}

void TFormMain::OpenProjectC()
{
    if (!AskSaveChanges()) return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open Project"), QString(), tr("Project File (*.zvpj)"));
    if (!path.isEmpty()) OpenProject(path);
}

bool TFormMain::CreateProject(const QString& projFile)
{
    // <location>/<name>.zvpjdata/<name>.zvpj
    const fs::path file(projFile.toStdString());
    TProj proj;
    // Example: /work/p.zvpjdata/p.zvpj gives location /work and name p. The current model is
    // handed over as the project's structure, which is why ShowProject is told not to load it.
    if (!CreateNewProj(file.parent_path().parent_path().string(), file.stem().string(), m_model, proj)) return false;
    ShowProject(std::move(proj), false);
    return true;
}

bool TFormMain::OpenProject(const QString& projFile)
{
    TProj proj;
    if (!proj.ReadFile(projFile.toStdString())) return false;
    ShowProject(std::move(proj), true);
    return true;
}

void TFormMain::ShowProject(TProj&& proj, bool bLoadStructure)
{
    // The structure path is the project folder joined with the project's relative structure file.
    const std::string structure = (fs::path(proj.GetProjDir()) / proj.GetFileStructRel()).string();
    if (bLoadStructure) {
        m_model = ProjStructure(structure);
    } else {
        m_model.SetFilePath(structure);
        m_model.SetAsUnmodified();
    }
    m_proj = std::move(proj);
    RememberProject(m_proj.GetFileProj());
    m_projTree->Rebuild();
    if (bLoadStructure) m_anim.Clear();
    StructureReplaced();
    SequenceReplaced();
}

void TFormMain::RememberProject(const std::string& projFile)
{
    auto& projects = TEnv::Settings().Values().m_fileHistory.m_usedProjects;
    // Erasing the file before inserting it at the front keeps the list free of duplicates. The cap
    // is at least one entry, even if the setting is zero or negative.
    std::erase(projects, projFile);
    projects.insert(projects.begin(), projFile);
    const auto limit = static_cast<size_t>(std::max(1, TEnv::Settings().Values().m_file.m_maxRecentFiles));
    if (projects.size() > limit) projects.resize(limit);
    m_recentProjs->Refresh();
}

// OpenFile runs only when AskSaveChanges returns true.
bool TFormMain::OpenStructureC(const QString& path) { return AskSaveChanges() && OpenFile(path); }

void TFormMain::DeleteWorkDirC(const QString& workDir)
{
    // This callback is handed to DeleteWorkDirAsking together with the current structure's path.
    // It returns false when the user cancels saving; otherwise it loads the given structure and
    // clears the animation.
    const auto switchTo = [this](const std::string& projStructure) {
        if (!AskSaveChanges()) return false;
        m_model = ProjStructure(projStructure);
        m_anim.Clear();
        StructureReplaced();
        SequenceReplaced();
        return true;
    };
    const bool deleted = DeleteWorkDirAsking(m_proj, workDir.toStdString(), m_model.GetFilePath(), switchTo);
    // The tree is rebuilt only when a folder was deleted.
    if (deleted) m_projTree->Rebuild();
}

void TFormMain::ProjectDeleted(const QString& projFile)
{
    // A deleted project other than the open one needs nothing here.
    if (projFile.toStdString() != m_proj.GetFileProj()) return;
    // The structure stays in memory, but its file went with the project.
    m_proj.Init();
    m_projTree->Rebuild();
    RefreshTitle();
}
