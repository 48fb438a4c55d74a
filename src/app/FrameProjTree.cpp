/*
 * Shows a project's working folders as a table, checked against the project file every second,
 * with actions on the selected folder. ReloadC asks TProj to reload its file and calls Rebuild
 * only when it changed. Rebuild recreates every row, restores selection and scroll, and then
 * refreshes the header and action states. Opening structures or results, deleting folders and the
 * remote actions are handed to the owner as signals carrying the selected folder name. Stopping
 * jobs, showing files and viewing job files are handled here, each reading the selection at the
 * moment it fires.
 */
#include "app/FrameProjTree.h"
#include "app/FormTextEditor.h"
#include "app/ProjStatusColor.h"
#include "app/QuietMessages.h"
#include "jobs/Env.h"
#include "jobs/JMQueue.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "jobs/ProjStatusText.h"
#include "model/Message.h"
#include "solvers/WFlowParam.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// This is the interval, in milliseconds, between checks of the project file for changes.
constexpr int kReloadMs = 1000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TFrameProjTree::TFrameProjTree(TProj& proj, QWidget* parent)
    : QWidget(parent), m_proj(proj), m_header(new QLabel(this)), m_tree(new QTreeWidget(this)),
      m_timer(new QTimer(this)), m_openInput(new QAction(tr("Open &Input Structure"), this)),
      m_openOutput(new QAction(tr("Open &Output Structure"), this)),
      m_openResult(new QAction(tr("Open &Result"), this)),
      m_stop(new QAction(tr("&Stop Job"), this)),
      m_showFiles(new QAction(tr("Show &Files"), this)),
      m_delete(new QAction(tr("&Delete Working Folder..."), this)),
      m_showWorkflow(new QAction(tr("Show the &Workflow Used"), this)),
      m_controller(new QAction(tr("Job/Server &Controller..."), this)),
      m_receiveAll(new QAction(tr("Receive All Remote Output Files..."), this)),
      m_deleteRemote(new QAction(tr("Delete &Remote Folder..."), this))
{
    setObjectName("ProjTree");
    m_header->setObjectName("ProjHeader");
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tree->setColumnCount(ColCount);
    m_tree->setHeaderLabels({tr("Working Folder"), tr("Status"), tr("Output Location"), tr("Solver"),
                             tr("Description")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    // The right-click menu lists the tree's actions in the order added: workflow, the six folder
    // actions, the three remote ones, then the job-file viewers.
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_tree->header()->setStretchLastSection(true);
    const QList<QAction*> actions{m_openInput, m_openOutput, m_openResult, m_stop, m_showFiles, m_delete};
    m_tree->addAction(m_showWorkflow);
    m_tree->addActions(actions);
    m_tree->addActions({m_controller, m_receiveAll, m_deleteRemote});
    // QT_TR_NOOP only marks the captions for translation; tr translates each one when its action
    // is created below.
    const std::pair<const char*, const char*> jobFiles[] = {
        {QT_TR_NOOP("Show Submission Command"), "submit_command.txt"},
        {QT_TR_NOOP("Show Submission Output"), "submit_stdout.txt"},
        {QT_TR_NOOP("Show Standard Output"), "remotejob_stdout.txt"},
        {QT_TR_NOOP("Show Standard Error"), "remotejob_stderr.txt"},
    };
    for (const auto& [caption, file] : jobFiles) {
        QAction* action = new QAction(tr(caption), this);
        // file points into string literals that live for the whole program, so the lambda keeps
        // just the pointer.
        connect(action, &QAction::triggered, this, [this, file] { ShowJobFileC(file); });
        m_jobFiles.append(action);
    }
    m_tree->addActions(m_jobFiles);
    // emitFor turns a pointer to one of this class's signals into a slot. That slot emits the
    // signal with the selected folder, and does nothing when no row is selected.
    const auto emitFor = [this](void (TFrameProjTree::*signal)(const QString&)) {
        return [this, signal] {
            if (!SelectedWorkDir().isEmpty()) emit(this->*signal)(SelectedWorkDir());
        };
    };
    connect(m_controller, &QAction::triggered, this, emitFor(&TFrameProjTree::ControllerRequested));
    connect(m_receiveAll, &QAction::triggered, this, emitFor(&TFrameProjTree::ReceiveAllRequested));
    connect(m_deleteRemote, &QAction::triggered, this, emitFor(&TFrameProjTree::DeleteRemoteRequested));

    auto* tools = new QToolBar(this);
    // The toolbar repeats the six folder actions as the same QAction objects, so they are enabled
    // and disabled together with the menu entries.
    tools->addActions(actions);
    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(tools);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(m_tree);

    connect(m_openInput, &QAction::triggered, this, [this] { OpenStructureC(false); });
    connect(m_openOutput, &QAction::triggered, this, [this] { OpenStructureC(true); });
    connect(m_openResult, &QAction::triggered, this, [this] {
        if (!SelectedWorkDir().isEmpty()) emit OpenResultRequested(SelectedWorkDir());
    });
    connect(m_stop, &QAction::triggered, this, &TFrameProjTree::StopJobC);
    connect(m_showFiles, &QAction::triggered, this, &TFrameProjTree::ShowFilesC);
    connect(m_delete, &QAction::triggered, this, [this] {
        if (!SelectedWorkDir().isEmpty()) emit DeleteRequested(SelectedWorkDir());
    });
    connect(m_showWorkflow, &QAction::triggered, this, [this] {
        if (SelectedWorkDir().isEmpty()) return;
        const std::string file = WorkDirToZVPSFile(m_proj.GetProjDir(), SelectedWorkDir().toStdString());
        // An empty file name from WorkDirToZVPSFile ends the action without a message.
        if (file.empty()) return;
        TFormTextEditor editor(file, this);
        editor.exec();
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TFrameProjTree::SelectionChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double-click opens the output structure when one exists for the row, otherwise the
        // input; SelectionChanged keeps m_openOutput's state current.
        OpenStructureC(m_openOutput->isEnabled());
    });
    connect(m_timer, &QTimer::timeout, this, &TFrameProjTree::ReloadC);
    // The first reload comes one interval after construction, while the table is built right away.
    m_timer->start(kReloadMs);
    Rebuild();
}

QString TFrameProjTree::SelectedWorkDir() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    // Only the first selected row counts. The folder name comes from user data on the folder
    // column, not from the displayed tree text.
    return selected.isEmpty() ? QString() : selected.front()->data(ColFolder, Qt::UserRole).toString();
}

void TFrameProjTree::ReloadC()
{
    // With no project open there is nothing to reload.
    if (m_proj.GetFileProj().empty()) return;
    if (m_proj.ReloadFile() == EProjReload::Changed) Rebuild();
}

void TFrameProjTree::Rebuild()
{
    const QString selected = SelectedWorkDir();
    // Selection and scroll position are saved before clear and restored afterwards, so a rebuild
    // does not jump the view.
    const int scroll = m_tree->verticalScrollBar()->value();
    // Updates stay off while rows are rebuilt, so the tree repaints once instead of once per row.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    const std::vector<std::string> names = m_proj.GetListWorkDir();
    const std::vector<std::string> lines = m_proj.GetStrWorkDirTree();
    // Names and tree lines are paired by index; if the lists differ in length, the extra entries
    // of the longer one are dropped.
    for (size_t i = 0; i < names.size() && i < lines.size(); ++i) {
        QTreeWidgetItem* row = NewRow(Q(lines[i]), names[i]);
        m_tree->addTopLevelItem(row);
        if (Q(names[i]) == selected) m_tree->setCurrentItem(row);
    }
    // Description is left out because, as the last column, it stretches to fill the width.
    for (const int column : {ColFolder, ColStatus, ColOutput, ColSolver}) m_tree->resizeColumnToContents(column);
    m_tree->verticalScrollBar()->setValue(scroll);
    m_tree->setUpdatesEnabled(true);
    RefreshHeader();
    // Action states are recomputed because the restored row may have a new status, or the
    // selection may be gone.
    SelectionChanged();
}

QTreeWidgetItem* TFrameProjTree::NewRow(const QString& treeText, const std::string& workDir) const
{
    const std::string status = m_proj.GetStatus(workDir);
    const std::string fetch = m_proj.GetFetchStatus(workDir);
    const std::optional<RSpotJobSetting> setting = m_proj.GetJobSetting(workDir);
    const TWorkDirNode* node = m_proj.GetWorkDirNode(workDir);
    std::string solver(SolverDisplayName(m_proj.GetSolver(workDir)));
    // When the solver has no display name, the name derived from the folder is used.
    if (solver.empty()) solver = WorkDirToSolver(workDir);
    const QString shown = Q(WorkDirStatusText(status, fetch));
    auto* row = new QTreeWidgetItem(QStringList{treeText, shown,
                                                Q(OutputLocationText(status, fetch, setting && setting->IsLocal())),
                                                Q(solver), node ? Q(node->m_sDesc) : QString()});
    row->setData(ColFolder, Qt::UserRole, Q(workDir));
    // The connectors line up only when every character is as wide as the next.
    row->setFont(ColFolder, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row->setToolTip(ColFolder, Q(m_proj.GetAbsPathWorkDir(workDir)));
    row->setToolTip(ColStatus, Q(WorkDirStatusHint(status, fetch)));
    // The tint is chosen from the displayed status text. A valid tint colors every column and
    // forces black text, while other rows keep the default colors.
    if (const QColor tint = StatusRowColor(shown); tint.isValid()) {
        for (int column = 0; column < ColCount; ++column) {
            row->setBackground(column, tint);
            row->setForeground(column, QColor(Qt::black));
        }
    }
    return row;
}

void TFrameProjTree::RefreshHeader()
{
    // With no project, the header shows a fixed text and drops its tooltip and tint.
    if (m_proj.GetFileProj().empty()) {
        m_header->setText(tr("No project is open."));
        m_header->setToolTip(QString());
        m_header->setStyleSheet(QString());
        return;
    }
    const QString summary = Q(SummaryText(m_proj.GetStatusWhole()));
    // The project name is HTML-escaped because the label renders the bold tags as rich text. An
    // empty summary reads "no jobs".
    m_header->setText(tr("<b>%1</b> &nbsp; %2 &nbsp; (working folders: %3)")
                          .arg(Q(m_proj.GetProjName()).toHtmlEscaped(), summary.isEmpty() ? tr("no jobs") : summary)
                          .arg(m_proj.GetNumWorkDir()));
    {
        // The braces end ScopedQuietMessages right after GetHintMsg, so its scope covers only that
        // call.
        const ScopedQuietMessages quiet;
        m_header->setToolTip(Q(GetHintMsg(m_proj.GetFileProj())));
    }
    // The header uses the same color rule as the rows, applied to the whole-project summary.
    const QColor tint = StatusRowColor(summary);
    m_header->setStyleSheet(tint.isValid() ? QString("QLabel { background: %1; color: black; padding: 2px; }")
                                                 .arg(tint.name())
                                           : QString("QLabel { padding: 2px; }"));
}

void TFrameProjTree::SelectionChanged()
{
    const std::string workDir = SelectedWorkDir().toStdString();
    const bool any = !workDir.empty();
    m_openInput->setEnabled(any && !m_proj.GetInputFileOf(workDir).empty());
    m_openOutput->setEnabled(any && !m_proj.GetOutputFileOf(workDir).empty());
    const std::string status = any ? m_proj.GetStatus(workDir) : std::string();
    // Result opens only for status "end" or "abort", and Stop only for "run" or "wait".
    m_openResult->setEnabled(any && (status == "end" || status == "abort"));
    m_stop->setEnabled(any && (status == "run" || status == "wait"));
    m_showFiles->setEnabled(any);
    m_delete->setEnabled(any);
    for (QAction* action : {m_controller, m_receiveAll, m_deleteRemote}) action->setEnabled(any);
    for (QAction* action : m_jobFiles) action->setEnabled(any);
}

void TFrameProjTree::OpenStructureC(bool bOutput)
{
    const std::string workDir = SelectedWorkDir().toStdString();
    const std::string file = bOutput ? m_proj.GetOutputFileOf(workDir) : m_proj.GetInputFileOf(workDir);
    if (!file.empty()) emit OpenStructureRequested(Q(file));
}

void TFrameProjTree::StopJobC()
{
    const std::string workDir = SelectedWorkDir().toStdString();
    const TWorkDirNode* node = workDir.empty() ? nullptr : m_proj.GetWorkDirNode(workDir);
    // A folder without a node or a job gets a warning instead of a stop.
    if (!node || !node->HasJob()) {
        ShowMessage("Select a working folder.", EMsgType::Warning);
        return;
    }
    // The question defaults to No, and any answer other than Yes cancels.
    if (TMessage::Show("Do you want to stop the job?", EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) !=
        EMsgResult::Yes) {
        ShowMessage("Canceled.", EMsgType::Information);
        return;
    }
    // The stop is a request written to the job manager queue, naming the job and the project file.
    // The manager is started only when the write succeeded.
    if (WriteJMStopRequest(TEnv::GetJMQueuePath(), node->m_sJobName, m_proj.GetFileProj())) StartJM();
}

void TFrameProjTree::ShowFilesC()
{
    const QString workDir = SelectedWorkDir();
    // The folder opens in the desktop's file manager through its local file URL.
    if (!workDir.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Q(m_proj.GetAbsPathWorkDir(workDir.toStdString()))));
}

void TFrameProjTree::ShowJobFileC(const std::string& name)
{
    const std::string workDir = SelectedWorkDir().toStdString();
    if (workDir.empty()) {
        ShowMessage("Select a working folder.", EMsgType::Warning);
        return;
    }
    // Job files are looked up directly in the folder's absolute path, and a missing one is
    // reported with that full path.
    const std::string file = m_proj.GetAbsPathWorkDir(workDir) + "/" + name;
    if (!QFileInfo::exists(Q(file))) {
        ShowMessage(file + " was not found.", EMsgType::Error);
        return;
    }
    // The file opens in the same editor used for the workflow, so it can also be changed and
    // saved.
    TFormTextEditor editor(file, this);
    editor.exec();
}
