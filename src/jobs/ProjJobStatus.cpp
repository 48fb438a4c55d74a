/*
 * Reads and changes the per-job entries of a project file, reloading the file fresh in every
 * public function. NodesOfJob collects a job's folders (the root excluded) in m_iJobOrder order,
 * and Load reads the file and picks the job's first folder. State changes go through
 * UpdateProjJob, which holds the exclusive lock across read, change and save. The script, command
 * and remote lookups read the file without taking the lock. GetProjJobCommand turns the job's
 * folders into the argument list that StartProjJob hands to bash.
 */
#include "jobs/ProjJobStatus.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// The nodes that hold job sJob, in job order.
std::vector<const TWorkDirNode*> NodesOfJob(const TProj& proj, const std::string& sJob)
{
    // GetAllNodes includes the root, which has no parent and is skipped below. stable_sort keeps
    // tree order among folders with equal m_iJobOrder.
    std::vector<const TWorkDirNode*> nodes;
    for (const TWorkDirNode* node : proj.GetRootNode().GetAllNodes())
        if (node->m_sJobName == sJob && node->m_ParentNode) nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const TWorkDirNode* a, const TWorkDirNode* b) { return a->m_iJobOrder < b->m_iJobOrder; });
    return nodes;
}

// The folder name of the first node that holds job sJob; empty when none.
std::string FolderOfJob(const TProj& proj, const std::string& sJob)
{
    const std::vector<const TWorkDirNode*> nodes = NodesOfJob(proj, sJob);
    return nodes.empty() ? std::string() : nodes.front()->m_sName;
}

// True only when the first whitespace-separated word of .STATUS is exactly END; a missing or empty
// file gives false.
bool ScriptReachedItsEnd(const std::string& folder)
{
    std::ifstream in(std::filesystem::path(folder) / ".STATUS");
    std::string word;
    return in >> word && word == "END";
}

// The error texts carry no "ERROR:" prefix; StartProjJob adds it when it shows them.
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
    // Folder names are relative to the project folder computed here once.
    const std::string projDir = ProjFileToProjDir(sFileProj);
    return UpdateProjJob(
        sFileProj, sJob,
        [&](TWorkDirNode& node) {
            // Only "abort" can be softened, and per folder: for example, bash exiting nonzero
            // after a step wrote END records that folder as "end" while others may stay "abort".
            const bool ended = status == "abort" && ScriptReachedItsEnd(projDir + "/" + node.m_sName);
            node.m_sJobStatus = ended ? "end" : status;
        },
        error);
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
    // NodesOfJob yields const pointers, so each folder is looked up again by name to get a node
    // that can be changed; changes are applied in job order.
    for (const TWorkDirNode* node : NodesOfJob(proj, sJob)) change(*proj.GetWorkDirNode(node->m_sName));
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
    // Only the first folder's script is returned; it is checked before being joined to the
    // folder's absolute path.
    if (!IsSafePathComponent(node->m_sJobScript)) {
        error = "the job " + sJob + " of " + sFileProj + " has no script";
        return {};
    }
    return (std::filesystem::path(proj.GetAbsPathWorkDir(folder)) / node->m_sJobScript).string();
}

std::vector<std::string> GetProjJobCommand(const std::string& sFileProj, const std::string& sJob, std::string& error)
{
    TProj proj;
    std::string folder;
    if (!Load(proj, sFileProj, sJob, folder, error)) return {};
    const std::vector<const TWorkDirNode*> nodes = NodesOfJob(proj, sJob);
    // Every folder's script is checked first, so a single bad folder yields no command at all.
    for (const TWorkDirNode* node : nodes)
        if (!IsSafePathComponent(node->m_sJobScript)) {
            error = "the job " + sJob + " of " + sFileProj + " has no script";
            return {};
        }
    const std::string runner = (std::filesystem::path(proj.GetProjDir()) / kSeqJobScript).string();
    // A lone step that continues from another folder goes through the runner
    // too, so that what it continues from is carried into its folder.
    const bool continues =
        nodes.size() == 1 && nodes.front()->m_ParentNode->m_ParentNode && std::filesystem::exists(runner);
    // Example: one folder under the root gives just {"/…/<folder>/<script>"}.
    if (nodes.size() == 1 && !continues)
        return {(std::filesystem::path(proj.GetAbsPathWorkDir(folder)) / nodes.front()->m_sJobScript).string()};
    std::vector<std::string> command{runner};
    for (const TWorkDirNode* node : nodes) {
        const bool underRoot = !node->m_ParentNode->m_ParentNode;
        // Example: folders A (under the root) then B (continuing from A) give {runner, A, "", sA,
        // B, A, sB}; the folder names stay relative.
        command.insert(command.end(), {node->m_sName, underRoot ? std::string() : node->m_ParentNode->m_sName,
                                       node->m_sJobScript});
    }
    return command;
}

bool IsRemoteProjJob(const std::string& sFileProj, const std::string& sJob)
{
    TProj proj;
    // A file that cannot be read counts as not remote.
    if (!proj.ReadFile(sFileProj)) return false;
    const std::optional<RSpotJobSetting> setting = proj.GetSpotJobSetting(sJob);
    return setting && setting->m_Result == EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
}
