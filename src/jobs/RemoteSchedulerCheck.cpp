// The scheduler step of the connection test: a one-second job through the
// profile's queue, followed until it leaves the queue.
#include "jobs/RemoteController.h"
#include "jobs/RemoteCommand.h"
#include "jobs/ShellQuote.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The test script prints this after sleeping; finding it in the fetched output proves the job ran
// to its end.
constexpr const char* kEndMark = "ZV_REMOTE_TEST_NORMAL_END";

std::string ScriptText(EJobType queue)
{
    std::string text;
    for (const std::string& line : GetRemoteScriptHeader(queue)) text += line + "\n";
    return text + "sleep 1\necho " + kEndMark + "\n";
}

} // namespace

bool TRemoteController::TestScheduler(const std::string& localDir, const std::string& remoteDir, int maxWaitSeconds,
                                      std::string& reason)
{
    const TRemoteProfile& profile = m_session.Profile();
    const EJobType queue = profile.GetQueue();
    const std::string script = GetDefaultNameScriptFile("remote_test", ERemoteSolver::SOLVER_OTHER, queue, -1);
    const std::string local = (fs::path(localDir) / script).string();
    if (!WriteFileAtomically(local, ScriptText(queue)) || !m_session.SCP_Send(local, remoteDir + script)) {
        reason = "Failed to send a file.";
        return false;
    }
    RSubmitInput submit;
    submit.m_queue = queue;
    submit.m_submitPath = profile.sSubmitPath;
    submit.m_scriptBase = "remote_test";
    submit.m_userID = GetUserID();
    submit.m_inputFile = "remote_test";
    // Old output files are removed first, so an earlier test's results cannot count as this run's.
    const std::string command = "rm -f " + std::string(kSubmitStdout) + " remotejob_stdout.txt; chmod u+x " +
                                ShellQuote(script) + "; " + SubmitCommandKeepingOutput(submit);
    m_console("> " + command);
    const std::optional<std::string> out =
        m_session.ExecCommandOnDir(command + "; cat " + kSubmitStdout, remoteDir, ERedirect::Merge);
    // When the command fails, the ID is empty and the reason shows the session's last error
    // instead of output.
    const std::string id = out ? JobIDOfSubmission(queue, *out) : std::string();
    if (!IsValidJobID(id)) {
        reason = "Failed to obtain Job ID from standard output of submission command (" +
                 std::string(TrimBlanks(out.value_or(m_session.GetLastError()))) + ")";
        return false;
    }
    m_console("Job ID: " + id);
    // A direct run has no queue to ask, so a fixed 5-second wait stands in for polling.
    if (queue == EJobType::JobTypeRun) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
    } else {
        const std::string alive = JobAliveCommand(queue, id, profile.sLoginID);
        // The queue is asked once a second, at most maxWaitSeconds times; an empty answer means
        // the job has left the queue, and a failed command counts as still waiting.
        for (int left = maxWaitSeconds; left > 0; --left) {
            const std::optional<std::string> still = m_session.ExecCommandOnDir(alive, remoteDir);
            if (still && TrimBlanks(*still).empty()) break;
            m_console("(about " + std::to_string(left) + " sec remaining)");
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    // The output is fetched even when the wait ran out; a job that has not finished lacks the end
    // mark and fails the check.
    const std::string stdoutFile = (fs::path(localDir) / "remotejob_stdout.txt").string();
    if (!m_session.SCP_Recv(remoteDir + "remotejob_stdout.txt", stdoutFile)) {
        reason = m_session.GetLastError();
        return false;
    }
    std::string text;
    if (!ReadWholeFile(stdoutFile, text) || text.find(kEndMark) == std::string::npos) {
        reason = "Obtained unexpected results.";
        return false;
    }
    return true;
}
