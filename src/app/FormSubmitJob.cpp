/*
 * A window that sends queue commands to the remote server of the chosen profile. Each change of
 * profile creates a new session and controller, and rebuilds the Job and Monitor menus from that
 * profile's queue and solver. Every action reads the job's folders and prefix from the edits
 * through Job(), gets the controller through Controller(), which refuses when there is no profile,
 * and prints command output into the console through the controller's callback. Log viewers hold
 * only a weak pointer to the session, so they stop fetching once it is gone.
 */
#include "app/FormSubmitJob.h"
#include "app/FormTailf.h"
#include "jobs/RemoteCommand.h"
#include "jobs/ShellQuote.h"
#include "model/Message.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// ProfileChanged is called by hand after the signal is connected. The first addItem had already
// selected index 0 before the connection existed. With no profiles there is no session and both
// menus stay empty.
TFormSubmitJob::TFormSubmitJob(std::vector<TRemoteProfile> profiles, std::string knownHostsFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_profileList(std::move(profiles)), m_knownHostsFile(std::move(knownHostsFile))
{
    setWindowTitle(tr("Control Remote Job/Server  (Local User ID: %1)").arg(QString::fromStdString(GetUserID())));
    m_menuBar = new QMenuBar(this);
    m_jobMenu = m_menuBar->addMenu(tr("&Job"));
    m_monitorMenu = m_menuBar->addMenu(tr("&Monitor"));
    m_profiles = new QComboBox(this);
    for (const TRemoteProfile& p : m_profileList) m_profiles->addItem(QString::fromStdString(p.sName));
    m_remoteDir = new QLineEdit(this);
    m_localDir = new QLineEdit(this);
    m_prefix = new QLineEdit(this);
    m_console = new QPlainTextEdit(this);
    m_console->setReadOnly(true);
    m_console->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_console->setFont(QFont("Monospace"));
    auto* form = new QFormLayout;
    form->addRow(tr("Server profile:"), m_profiles);
    form->addRow(tr("Remote folder:"), m_remoteDir);
    form->addRow(tr("Local folder:"), m_localDir);
    form->addRow(tr("Input prefix:"), m_prefix);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(form);
    layout->addWidget(m_console, 1);
    connect(m_profiles, &QComboBox::currentIndexChanged, this, &TFormSubmitJob::ProfileChanged);
    ProfileChanged();
    resize(760, 520);
}

TFormSubmitJob::~TFormSubmitJob() = default;

void TFormSubmitJob::SetJob(const std::string& profileName, const RJobPlace& job)
{
    // An unknown profile name leaves the current profile selected. Choosing a different index
    // fires currentIndexChanged, which builds a fresh session.
    const int index = m_profiles->findText(QString::fromStdString(profileName));
    if (index >= 0) m_profiles->setCurrentIndex(index);
    m_remoteDir->setText(QString::fromStdString(job.m_remoteDir));
    m_localDir->setText(QString::fromStdString(job.m_localDir));
    m_prefix->setText(QString::fromStdString(job.m_prefix));
}

RJobPlace TFormSubmitJob::Job() const
{
    // A trailing slash is added so callers can append a file name directly. For example
    // "jobs/run1" becomes "jobs/run1/", and an empty folder stays empty.
    std::string remote = m_remoteDir->text().trimmed().toStdString();
    if (!remote.empty() && remote.back() != '/') remote += '/';
    return {remote, m_localDir->text().trimmed().toStdString(), m_prefix->text().trimmed().toStdString()};
}

void TFormSubmitJob::ProfileChanged()
{
    // The controller is destroyed before the session it was constructed from.
    m_controller.reset();
    // Dropping this share of the session makes the weak pointers in open log viewers expire unless
    // another owner exists, so their fetches then return false.
    m_session.reset();
    const int index = m_profiles->currentIndex();
    if (index >= 0 && index < static_cast<int>(m_profileList.size())) {
        m_session = std::make_shared<TRemoteSession>(m_profileList[index], m_knownHostsFile);
        m_session->SetHostKeyDecision(AskTrustHostKey);
        // The controller's output callback writes into this window's console.
        m_controller =
            std::make_unique<TRemoteController>(*m_session, [this](const std::string& text) { Print(text); });
    }
    RebuildMenus();
}

void TFormSubmitJob::RebuildMenus()
{
    m_jobMenu->clear();
    m_monitorMenu->clear();
    // Without a session both menus stay empty, so no command can run.
    if (!m_session) return;
    const TRemoteProfile& profile = m_session->Profile();
    for (const RControllerOp& op : ControllerOps(profile.GetQueue())) {
        QAction* action = m_jobMenu->addAction(QString::fromStdString(op.m_caption));
        // The op value is captured by copy, so the lambda does not depend on the loop's table
        // after it is gone.
        connect(action, &QAction::triggered, this, [this, op = op.m_op] { RunOp(op); });
    }
    m_jobMenu->addSeparator();
    m_jobMenu->addAction(tr("Submit Job") + QString::fromStdString(SubmitToolCaption(profile.GetQueue())), this,
                         &TFormSubmitJob::SubmitC);
    // These object names, and the numbered MenuItemMonitor_ names below, let the actions be found
    // by name.
    m_jobMenu->addAction(tr("Get All Files"), this, &TFormSubmitJob::GetAllFilesC)->setObjectName("MenuItemGetAll");
    m_jobMenu->addAction(tr("Force Job Finalization"), this, &TFormSubmitJob::ForceFinalizeC)
        ->setObjectName("MenuItemForceFinalize");
    m_jobMenu->addAction(tr("Restart Terminated Job"), this, &TFormSubmitJob::RestartC)->setObjectName("MenuItemRestart");
    m_jobMenu->addSeparator();
    m_jobMenu->addAction(tr("Test Connection"), this, &TFormSubmitJob::TestConnectionC);
    const std::vector<EMonitorProgress> actions = MonitorActions(profile.GetSolver());
    // The index i only builds each action's object name; the action itself is captured by value
    // for MonitorC.
    for (size_t i = 0; i < actions.size(); ++i) {
        QAction* action = m_monitorMenu->addAction(QString::fromStdString(MonitorCaption(actions[i])));
        action->setObjectName(QString("MenuItemMonitor_%1").arg(i));
        connect(action, &QAction::triggered, this, [this, a = actions[i]] { MonitorC(a); });
    }
    m_monitorMenu->addSeparator();
    m_monitorMenu->addAction(tr("Follow Log..."), this, &TFormSubmitJob::FollowRemoteLogC);
}

void TFormSubmitJob::Print(const std::string& text)
{
    m_console->appendPlainText(QString::fromStdString(text));
    // The view scrolls to the bottom so the newest output stays in sight.
    m_console->verticalScrollBar()->setValue(m_console->verticalScrollBar()->maximum());
}

TRemoteController* TFormSubmitJob::Controller()
{
    // Every command handler calls this first and returns quietly on nullptr, because the message
    // has already been shown here.
    if (!m_controller) ShowMessage("Open [Tools]-[Submit Remote Job] first.", EMsgType::Error);
    return m_controller.get();
}

// Reads a job ID from the user and returns it trimmed; it returns empty when the prompt is
// cancelled or the ID fails IsValidJobID, in which case an error naming the typed text is shown.
std::string TFormSubmitJob::AskJobID()
{
    const std::string word = JobIDWord(m_session->Profile().GetQueue());
    const std::optional<std::string> typed = TMessage::AskValue(word + " ID", "Enter " + word + " ID :", "");
    if (!typed) return {};
    const std::string id = QString::fromStdString(*typed).trimmed().toStdString();
    if (IsValidJobID(id)) return id;
    ShowMessage("ERROR: Invalid format for Job ID (" + *typed + ")", EMsgType::Error);
    return {};
}

void TFormSubmitJob::RunOp(ERemoteOp op)
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    const TRemoteProfile& profile = m_session->Profile();
    const RJobPlace job = Job();
    // The job ID and file slots start empty and are filled below only when the op needs them.
    RControllerContext context{profile.GetQueue(), profile.GetSolver(), profile.sLoginID, profile.sZVPath, {}, {}};
    const std::vector<RControllerOp> ops = ControllerOps(context.m_queue);
    // Whether the op needs a job ID comes from the same ControllerOps table for this queue that
    // built the Job menu.
    const bool needsID =
        std::ranges::any_of(ops, [op](const RControllerOp& row) { return row.m_op == op && row.m_needsJobID; });
    // The job ID is assigned inside the condition, so a cancelled or invalid ID aborts before any
    // command runs.
    if (needsID && (context.m_jobID = AskJobID()).empty()) return;
    if (op == ERemoteOp::Cat) {
        const std::optional<std::string> file =
            TMessage::AskValue("Enter File Name", "File name :", "remotejob_stdout.txt");
        if (!file || file->empty()) return;
        context.m_file = *file;
    }
    // Tail and Grep always use the solver's log file for the prefix, so the user is not asked for
    // a file.
    if (op == ERemoteOp::Tail || op == ERemoteOp::Grep) context.m_file = JobLogFile(context.m_solver, job.m_prefix);
    // An empty remote folder runs the op in ".".
    controller->Run(op, context, job.m_remoteDir.empty() ? "." : job.m_remoteDir);
}

// Builds the submission from the profile. The script base is also used as the input file name and
// fills the aliases from which the profile's second parameter string is expanded.
RSubmitInput TFormSubmitJob::SubmitInput(const std::string& scriptBase) const
{
    const TRemoteProfile& profile = m_session->Profile();
    RSubmitInput submit;
    submit.m_queue = profile.GetQueue();
    submit.m_solver = profile.GetSolver();
    submit.m_submitPath = profile.sSubmitPath;
    submit.m_userID = GetUserID();
    submit.m_scriptBase = scriptBase;
    submit.m_inputFile = scriptBase;
    RJobAliases aliases;
    aliases.m_solver = profile.sSolver;
    aliases.m_userID = submit.m_userID;
    aliases.m_inputFile = submit.m_inputFile;
    submit.m_options = profile.GetParam2nd(aliases);
    return submit;
}

void TFormSubmitJob::SubmitC()
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    const RJobPlace job = Job();
    // Queues other than JobTypeRun submit under the prefix itself. For JobTypeRun the user may
    // rename the job, starting from the prefix, and cancelling aborts.
    std::string scriptBase = job.m_prefix;
    if (m_session->Profile().GetQueue() == EJobType::JobTypeRun) {
        const std::optional<std::string> name = TMessage::AskValue("Enter Job Name", "Job Name :", job.m_prefix);
        if (!name) return;
        scriptBase = *name;
    }
    // The name lands in a command line: only a plain file name will do.
    if (!IsPlainJobName(scriptBase)) {
        ShowMessage("ERROR: Invalid job name (" + scriptBase + ")", EMsgType::Error);
        return;
    }
    // The submit output file is printed right after the submission, so its output shows in the
    // console.
    controller->RunCommand(SubmitCommandKeepingOutput(SubmitInput(scriptBase)) + "; cat " + kSubmitStdout,
                           job.m_remoteDir);
}

void TFormSubmitJob::RestartC()
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    const RJobPlace job = Job();
    // Restart uses the prefix as the job name, so it faces the same plain-name check as
    // submission.
    if (!IsPlainJobName(job.m_prefix)) {
        ShowMessage("ERROR: Invalid job name (" + job.m_prefix + ")", EMsgType::Error);
        return;
    }
    controller->Restart(job, SubmitInput(job.m_prefix));
}

void TFormSubmitJob::GetAllFilesC()
{
    if (TRemoteController* controller = Controller()) controller->GetAll(Job());
}

void TFormSubmitJob::ForceFinalizeC()
{
    if (TRemoteController* controller = Controller()) controller->ForceFinalize(Job());
}

void TFormSubmitJob::DeleteRemoteFolderC()
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    const std::string folder = Job().m_remoteDir;
    // An empty folder or "/" is refused without a message. Job() keeps "/" as it is, since it
    // already ends in a slash.
    if (folder.empty() || folder == "/") return;
    if (TMessage::Show("Are you sure you want to delete " + folder + " on the remote folder?", EMsgType::Confirmation,
                       EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
        return;
    // ShellQuote keeps a folder with spaces or shell characters as one argument to rm. The command
    // runs from ".".
    if (controller->RunCommand("rm -rf " + ShellQuote(folder), "."))
        ShowMessage("Deleted " + folder + " on the remote server.");
    else
        ShowMessage("Failed to delete the remote folder.", EMsgType::Error);
}

void TFormSubmitJob::TestConnectionC()
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    // Yes tests the scheduler as well, No tests only the connection and leaves maxWait empty, and
    // Cancel stops.
    const EMsgResult which = TMessage::Show("Do you test both connection and job scheduler on remote server?\n"
                                            "The latter may take some time.\n\n"
                                            "Yes: Both\nNo: Test only connection",
                                            EMsgType::Confirmation, EMsgButtons::YesNoCancel, EMsgResult::No);
    if (which == EMsgResult::Cancel) return;
    std::optional<int> maxWait;
    if (which == EMsgResult::Yes) {
        const std::optional<std::string> typed = TMessage::AskValue("Scheduling test", "Maximum wait time[s]", "60");
        if (!typed) return;
        bool ok = false;
        // For example "60" gives 60 seconds, while "0", "-5" or "abc" is rejected before any test
        // runs.
        maxWait = QString::fromStdString(*typed).trimmed().toInt(&ok);
        if (!ok || *maxWait < 1) {
            ShowMessage("Enter valid integer value", EMsgType::Error);
            return;
        }
    }
    const fs::path local = fs::path(QDir::tempPath().toStdString()) / "test_connection";
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing.
    fs::create_directories(local, ec);
    RJobAliases aliases;
    aliases.m_solver = m_session->Profile().sSolver;
    aliases.m_userID = GetUserID();
    // The remote test folder is the profile's project root for this solver and user, plus
    // "test_connection/".
    const std::string remote = m_session->Profile().GetRemoteRootDirProj(aliases) + "test_connection/";
    std::string reason;
    if (!controller->TestConnection(local.string(), remote, maxWait, reason)) {
        Print(reason);
        ShowMessage("Connection test failed (" + reason + "). Please review your settings.", EMsgType::Error);
        return;
    }
    // The message tells whether only the connection or also the scheduler was tested.
    ShowMessage(maxWait ? "Successfully finished" : "Successfully connected.");
    if (TMessage::Show("Do you want to open files used in test?", EMsgType::Confirmation, EMsgButtons::YesNo,
                       EMsgResult::No) == EMsgResult::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(local.string())));
}

void TFormSubmitJob::MonitorC(EMonitorProgress action)
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    // A signal is emitted only when the fetch returned a file; the action is sent as an int.
    if (const std::optional<std::string> file = controller->FetchForMonitor(action, Job()))
        emit MonitorFetched(static_cast<int>(action), QString::fromStdString(*file));
}

void TFormSubmitJob::FollowRemoteLogC()
{
    TRemoteController* controller = Controller();
    if (!controller) return;
    const RJobPlace job = Job();
    const std::optional<std::string> file = controller->FetchForMonitor(EMonitorProgress::mpOpenLog, job);
    if (!file) return;
    // The viewer is a child of this window and deletes itself when closed.
    auto* viewer = new TFormTailf(this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The remote path joins the slash-ended remote folder with the fetched file's name, for
    // example "jobs/run1/" and "job.log".
    const std::string remote = job.m_remoteDir + fs::path(*file).filename().string();
    // Each read by the viewer downloads the file again. The weak pointer does not keep the session
    // alive, and once the session is gone the fetch returns false.
    viewer->Follow(*file, [weak = std::weak_ptr<TRemoteSession>(m_session), remote, local = *file] {
        const std::shared_ptr<TRemoteSession> session = weak.lock();
        return session && session->SCP_Recv(remote, local);
    });
    viewer->show();
}
