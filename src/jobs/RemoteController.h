#pragma once
#include "jobs/RemoteControllerCommand.h"
#include "jobs/RemoteSession.h"

#include <functional>
#include <optional>
#include <string>

// One job on a server as the controller sees it: its folder there, the local
// folder its files come to, and its input prefix.
struct RJobPlace {
    std::string m_remoteDir;
    std::string m_localDir;
    std::string m_prefix;
};

// Runs the controller's operations on a profile's session. Every command is
// written to the console as "> " + command, then its output; the console is
// where failures show too.
class TRemoteController {
public:
    using TConsole = std::function<void(const std::string&)>;
    TRemoteController(TRemoteSession& session, TConsole console);

    // False (the reason on the console) when the command could not run.
    bool RunCommand(const std::string& command, const std::string& dir);
    bool Run(ERemoteOp op, const RControllerContext& context, const std::string& dir);

    // The job's log, outputs, extras and its archive, unpacked.
    bool GetAll(const RJobPlace& job);
    // Packs the job folder as its script would have and marks it ended.
    bool ForceFinalize(const RJobPlace& job);
    // Asks, then submits the job's "restart" script (left in its folder with
    // the job script) through the queue of submit, under the name that queue
    // submits.
    bool Restart(const RJobPlace& job, RSubmitInput submit);
    // The local copy of the file the action opens; nullopt after a message.
    std::optional<std::string> FetchForMonitor(EMonitorProgress action, const RJobPlace& job);

    // The connection steps, then with maxWaitSeconds set the scheduler step
    // (RemoteSchedulerCheck.cpp), each announced on the console and in
    // "test_connection.log" of localDir; the reason of a failure in reason.
    bool TestConnection(const std::string& localDir, const std::string& remoteDir,
                        std::optional<int> maxWaitSeconds, std::string& reason);

private:
    bool Connect();
    // Submits a one-second script and waits for its output.
    bool TestScheduler(const std::string& localDir, const std::string& remoteDir, int maxWaitSeconds,
                       std::string& reason);
    // Asks before an existing local copy of name is replaced.
    bool MayOverwrite(const std::string& local, const std::string& name) const;

    TRemoteSession& m_session;
    TConsole m_console;
};
