/*
 * Carries out user-level job actions on a remote server through one TRemoteSession and echoes each
 * step and error through the console callback. Actions that reach the server call Connect first,
 * which runs SCP_Init and prints the session's last error on failure. Shell commands go through
 * RunCommand, which prints the command, runs it in a remote folder with error output merged, and
 * prints the answer without trailing newlines. Remote file paths are built by appending names to
 * RJobPlace's remote folder, so that folder must end with a separator. ForceFinalize and Restart
 * ask for confirmation before connecting.
 */
#include "jobs/RemoteController.h"
#include "jobs/RemoteArchive.h"
#include "jobs/RemoteCommand.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRestartScript = "restart";
constexpr const char* kAbortedHint =
    "If the job has been already aborted, go to [Job]-[Force Job Finalization] and try again.";

} // namespace

TRemoteController::TRemoteController(TRemoteSession& session, TConsole console)
    : m_session(session), m_console(std::move(console))
{
}

bool TRemoteController::Connect()
{
    if (m_session.SCP_Init()) return true;
    m_console(m_session.GetLastError());
    return false;
}

bool TRemoteController::RunCommand(const std::string& command, const std::string& dir)
{
    m_console("> " + command);
    if (!Connect()) return false;
    // Merge keeps error lines in the same text; an empty optional counts as failure, and its
    // reason comes from the session.
    const std::optional<std::string> out = m_session.ExecCommandOnDir(command, dir, ERedirect::Merge);
    if (!out) {
        m_console(m_session.GetLastError());
        return false;
    }
    std::string text = *out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) m_console(text);
    return true;
}

bool TRemoteController::Run(ERemoteOp op, const RControllerContext& context, const std::string& dir)
{
    const std::string command = ControllerCommand(op, context);
    // An empty command is treated as unsupported, and nothing is sent to the server.
    if (command.empty()) {
        m_console("This class function is not currently supported.");
        return false;
    }
    return RunCommand(command, dir);
}

bool TRemoteController::MayOverwrite(const std::string& local, const std::string& name) const
{
    std::error_code ec;
    // A file that is not present yet needs no question; otherwise No is passed as the default
    // answer.
    if (!fs::exists(fs::path(local) / name, ec)) return true;
    return TMessage::Show("Are you sure you want to overwrite " + name + " on local computer?",
                          EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) == EMsgResult::Yes;
}

bool TRemoteController::GetAll(const RJobPlace& job)
{
    const ERemoteSolver solver = m_session.Profile().GetSolver();
    m_console("get files");
    m_console("(please wait...)");
    if (!Connect()) return false;
    const std::string log = JobLogFile(solver, job.m_prefix);
    // Without the job's log file on the server, nothing is downloaded, and the hint about forced
    // finalization is shown both in the console and in a dialog.
    if (!m_session.FileExistsRemote(job.m_remoteDir + log)) {
        const std::string message = "ERROR: Failed to get " + log + " from the remote server. " + kAbortedHint;
        m_console(message);
        ShowMessage(message, EMsgType::Error);
        return false;
    }
    std::vector<std::string> patterns = GetAllPatterns(solver, job.m_prefix);
    // A declined overwrite drops every pattern beginning with "remotejob_std", not only the stdout
    // file.
    if (!MayOverwrite(job.m_localDir, "remotejob_stdout.txt"))
        std::erase_if(patterns, [](const std::string& p) { return p.starts_with("remotejob_std"); });
    const auto console = [this](const std::string& line) { m_console(line); };
    // Archives are fetched in a second pass after the plain files; a failure in either pass ends
    // with the session's last error and "(cancelled.)".
    if (!m_session.SCP_MGet(job.m_remoteDir, job.m_localDir, patterns) ||
        !FetchJobArchives(m_session, job.m_remoteDir, job.m_localDir, console)) {
        m_console(m_session.GetLastError());
        m_console("(cancelled.)");
        return false;
    }
    m_console("(done.)");
    return true;
}

bool TRemoteController::ForceFinalize(const RJobPlace& job)
{
    const TRemoteProfile& profile = m_session.Profile();
    const std::optional<std::string> command =
        ForceFinalizeCommand(profile.GetQueue(), profile.GetSolver(), job.m_prefix);
    // With no command for this queue and solver, the action stops before the confirmation is
    // shown.
    if (!command) {
        ShowMessage("This queue is not currently supported.", EMsgType::Error);
        return false;
    }
    if (TMessage::Show("Are you sure you want to force job finalization?", EMsgType::Confirmation,
                       EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
        return false;
    return RunCommand(*command, job.m_remoteDir);
}

bool TRemoteController::Restart(const RJobPlace& job, RSubmitInput submit)
{
    // JM(Windows) is refused before the question is asked, because the restart chain uses cp and
    // chmod.
    if (submit.m_queue == EJobType::JobTypeJMWin) {
        ShowMessage("This queue is not currently supported.", EMsgType::Error);
        return false;
    }
    if (TMessage::Show("Are you sure you want to restart terminated job?", EMsgType::Confirmation, EMsgButtons::YesNo,
                       EMsgResult::No) != EMsgResult::Yes)
        return false;
    if (!Connect()) return false;
    // The restart script must already be in the remote job folder; it is then copied to the name
    // the queue expects, made executable and submitted.
    if (!m_session.FileExistsRemote(job.m_remoteDir + kRestartScript)) {
        ShowMessage("ERROR: Failed to obtain " + std::string(kRestartScript) + " was not found on remote server.",
                    EMsgType::Error);
        return false;
    }
    // submit is a copy, so switching its script base to the restart script leaves the caller's
    // input unchanged.
    submit.m_scriptBase = kRestartScript;
    // Made of fixed words only: nothing to quote.
    const std::string script = GetDefaultNameScriptFile(kRestartScript, submit.m_solver, submit.m_queue, submit.m_index);
    // The ";" lets cat run whatever the outcome of the chain, so the submission's answer reaches
    // the console.
    return RunCommand("cp " + std::string(kRestartScript) + " " + script + " && chmod u+x " + script + " && " +
                          SubmitCommandKeepingOutput(submit) + "; cat " + kSubmitStdout,
                      job.m_remoteDir);
}

std::optional<std::string> TRemoteController::FetchForMonitor(EMonitorProgress action, const RJobPlace& job)
{
    // The file is chosen by action and solver; the returned local path lets the caller read the
    // fetched copy, and every failure returns nullopt after a message.
    const std::string file = MonitorFile(action, m_session.Profile().GetSolver(), job.m_prefix);
    if (!Connect()) return std::nullopt;
    if (!m_session.FileExistsRemote(job.m_remoteDir + file)) {
        ShowMessage("ERROR: Failed to obtain " + file + " was not found on remote server.", EMsgType::Error);
        return std::nullopt;
    }
    const std::string local = (fs::path(job.m_localDir) / file).string();
    m_console("get " + file);
    if (!m_session.SCP_Recv(job.m_remoteDir + file, local)) {
        m_console(m_session.GetLastError());
        return std::nullopt;
    }
    return local;
}

bool TRemoteController::TestConnection(const std::string& localDir, const std::string& remoteDir,
                                       std::optional<int> maxWaitSeconds, std::string& reason)
{
    // Opened with default flags, so any earlier log in localDir is truncated.
    std::ofstream log(fs::path(localDir) / "test_connection.log");
    // Five steps when a scheduler wait is given, four otherwise; the count is used in the "(k/N)"
    // step prefix.
    const std::string total = maxWaitSeconds ? "5" : "4";
    int step = 0;
    const auto say = [&](const std::string& line) {
        m_console(line);
        log << line << '\n';
    };
    const auto announce = [&](const std::string& what) {
        // With a wait given, the third announcement reads "(3/5) Sending data...".
        say("(" + std::to_string(++step) + "/" + total + ") " + what);
    };
    // Failures go to reason and to the log file, but not to the console.
    const auto fail = [&](const std::string& why) {
        reason = why;
        log << why << '\n';
        return false;
    };
    announce("Connecting to server...");
    if (!m_session.SCP_Init()) return fail("Failed to connect to the remote server.");
    announce("Creating a directory...");
    if (!m_session.MakeDir(remoteDir)) return fail("Failed to create remote working folder.");
    announce("Sending data...");
    const std::string sent = (fs::path(localDir) / "send_test.txt").string();
    const std::string received = (fs::path(localDir) / "recv_test.txt").string();
    // The clock count makes the content differ from run to run, so a stale remote file left by an
    // earlier test cannot pass the comparison.
    const std::string content =
        "connection test\n" + std::to_string(fs::file_time_type::clock::now().time_since_epoch().count()) + "\n";
    if (!WriteFileAtomically(sent, content) || !m_session.SCP_Send(sent, remoteDir + "send_test.txt"))
        return fail("Failed to send a file.");
    announce("Receiving data...");
    if (!m_session.SCP_Recv(remoteDir + "send_test.txt", received)) return fail("Failed to receive a file.");
    std::string back;
    // The round trip counts only when the received bytes equal exactly what was written.
    if (!ReadWholeFile(received, back) || back != content) return fail("Obtained unexpected results.");
    say("Connection test succeeded");
    if (!maxWaitSeconds) return true;
    announce("Scheduling test");
    // TestScheduler fills in reason itself; fail then also writes it to the log.
    if (!TestScheduler(localDir, remoteDir, *maxWaitSeconds, reason)) return fail(reason);
    say("Scheduling test succeeded");
    return true;
}
