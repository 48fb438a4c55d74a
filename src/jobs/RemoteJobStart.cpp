#include "jobs/RemoteJobStart.h"
#include "jobs/Env.h"
#include "jobs/JMQueue.h"
#include "jobs/RemoteProfileFile.h"
#include "jobs/RemoteProjJob.h"
#include "jobs/RemoteSession.h"
#include "jobs/ShellQuote.h"
#include "model/Message.h"

bool RunRemoteJob(const TProj& proj, const RProjJob& job, const RSpotJobSetting& setting,
                  const std::string& knownHostsFile)
{
    const std::string file = GetUserProfileFile();
    if (file.empty()) return false;
    std::optional<std::vector<TRemoteProfile>> profiles = ReadProfiles(file);
    if (!profiles) return false;
    std::string error;
    const std::optional<RRemoteJobPlan> plan = PlanRemoteProjJob(proj.GetFileProj(), job.m_jobName, *profiles, error);
    if (!plan) {
        ShowMessage(error.rfind("ERROR: ", 0) == 0 ? error : "ERROR: " + error, EMsgType::Error);
        return false;
    }
    for (const std::string& warning : plan->m_profile.GetWarnings()) ShowMessage(warning, EMsgType::Warning);
    TRemoteSession session(plan->m_profile, knownHostsFile);
    session.SetHostKeyDecision(AskTrustHostKey);
    if (!session.SCP_Init()) {
        ShowMessage("ERROR: Failed to connect to the remote server. " + session.GetLastError(), EMsgType::Error);
        return false;
    }
    // An old job's files there would be taken for this job's.
    if (session.DirectoryExistsOnRootDir(plan->m_remoteDir)) {
        if (TMessage::Show("The project and working folder with the same names already exist on the remote "
                               "server. Do you want to delete them and continue?",
                               EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
            return false;
        if (!session.ExecCommandOnDir("rm -rf " + ShellQuote(plan->m_remoteDir), ".")) {
            ShowMessage("ERROR: " + session.GetLastError(), EMsgType::Error);
            return false;
        }
    }
    MoveProfileToTop(*profiles, plan->m_profile.sName);
    if (!SaveProfiles(*profiles, file)) return false;
    if (setting.m_bDoNotRun) return true;
    return ExecJM(setting.m_nProc, proj.GetFileProj(), job.m_jobName);
}
