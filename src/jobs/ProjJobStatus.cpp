#include "jobs/ProjJobStatus.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"

#include <filesystem>

namespace {

// The folder name of the node that holds job sJob; empty when none.
std::string FolderOfJob(const TProj& proj, const std::string& sJob)
{
    for (const TWorkDirNode* node : proj.GetRootNode().GetAllNodes())
        if (node->m_sJobName == sJob && node->m_ParentNode) return node->m_sName;
    return {};
}

bool Load(TProj& proj, const std::string& sFileProj, const std::string& sJob, std::string& folder, std::string& error)
{
    if (!proj.ReadFile(sFileProj)) {
        error = "cannot read the project file " + sFileProj;
        return false;
    }
    folder = FolderOfJob(proj, sJob);
    if (folder.empty()) {
        error = "the project " + sFileProj + " has no job " + sJob;
        return false;
    }
    return true;
}

} // namespace

bool SetProjJobStatus(const std::string& sFileProj, const std::string& sJob, const std::string& status,
                      std::string& error)
{
    return UpdateProjJob(sFileProj, sJob, [&](TWorkDirNode& node) { node.m_sJobStatus = status; }, error);
}

bool UpdateProjJob(const std::string& sFileProj, const std::string& sJob,
                   const std::function<void(TWorkDirNode&)>& change, std::string& error)
{
    const std::optional<TProjLock> lock = TProjLock::Take(sFileProj, TProj::kLockTimeout);
    if (!lock) {
        error = "the project file " + sFileProj + " stays locked";
        return false;
    }
    TProj proj;
    std::string folder;
    if (!Load(proj, sFileProj, sJob, folder, error)) return false;
    change(*proj.GetWorkDirNode(folder));
    if (proj.SaveFileUnderLock(*lock)) return true;
    error = "cannot write the project file " + sFileProj;
    return false;
}

std::string GetProjJobScript(const std::string& sFileProj, const std::string& sJob, std::string& error)
{
    TProj proj;
    std::string folder;
    if (!Load(proj, sFileProj, sJob, folder, error)) return {};
    const TWorkDirNode* node = proj.GetWorkDirNode(folder);
    if (!IsSafePathComponent(node->m_sJobScript)) {
        error = "the job " + sJob + " of " + sFileProj + " has no script";
        return {};
    }
    return (std::filesystem::path(proj.GetAbsPathWorkDir(folder)) / node->m_sJobScript).string();
}

bool IsRemoteProjJob(const std::string& sFileProj, const std::string& sJob)
{
    TProj proj;
    if (!proj.ReadFile(sFileProj)) return false;
    const std::optional<RSpotJobSetting> setting = proj.GetSpotJobSetting(sJob);
    return setting && setting->m_Result == EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
}
