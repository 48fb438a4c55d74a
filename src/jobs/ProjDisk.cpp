// What a project does to the files in its folder. Every path is the project
// folder plus one checked name, so nothing outside the folder is touched.
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "model/Message.h"

#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The job's own file (its field of the node) if it exists in the working
// folder, else the first existing fallback; empty for an unsafe name.
std::string ExistingFileIn(const TProj& proj, const std::string& sWorkDir, std::string TWorkDirNode::*own,
                           const std::array<const char*, 3>& fallbacks)
{
    const std::string name = LastPathComponent(sWorkDir);
    if (proj.GetProjDir().empty() || !IsSafePathComponent(name)) return {};
    const fs::path folder = proj.GetAbsPathWorkDir(name);
    const TWorkDirNode* node = proj.GetWorkDirNode(name);
    const std::string ownName = node ? node->*own : std::string();
    std::error_code ec;
    if (!ownName.empty() && IsSafeRelativePath(ownName) && fs::is_regular_file(folder / ownName, ec))
        return (folder / ownName).string();
    for (const char* fallback : fallbacks)
        if (fs::is_regular_file(folder / fallback, ec)) return (folder / fallback).string();
    return {};
}

} // namespace

bool TProj::DeleteWorkDirFolder(const std::string& sWorkDir) const
{
    const std::string name = LastPathComponent(sWorkDir);
    const std::string sProjDir = GetProjDir();
    if (sProjDir.empty() || !IsSafePathComponent(name)) return false;
    const fs::path folder = fs::path(sProjDir) / name;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (!fs::exists(status)) return false;
    // A link in place of the folder would lead the deletion elsewhere.
    const fs::path real = fs::canonical(folder, ec);
    const fs::path realProjDir = fs::canonical(sProjDir, ec);
    if (ec || !fs::is_directory(status) || real.parent_path() != realProjDir) {
        ShowMessage("ERROR: " + folder.string() + " is not a working folder inside the project folder.",
                    EMsgType::Error);
        return false;
    }
    // remove_all removes links inside without following them.
    fs::remove_all(folder, ec);
    return !ec;
}

std::optional<std::string> TProj::CreateTempDir(const std::string& sName) const
{
    const std::string sProjDir = GetProjDir();
    if (sProjDir.empty() || !IsSafePathComponent(sName)) {
        ShowMessage("ERROR: Invalid folder name (" + sName + ")", EMsgType::Error);
        return std::nullopt;
    }
    for (int i = 0; i <= 1000000; ++i) {
        const fs::path folder = fs::path(sProjDir) / (i == 0 ? sName : sName + std::to_string(i));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder, ec))) continue;
        if (!fs::create_directory(folder, ec)) {
            ShowMessage("ERROR: Failed to create folder: " + folder.string(), EMsgType::Error);
            return std::nullopt;
        }
        return folder.string();
    }
    ShowMessage("number of directories reaches maximum", EMsgType::Error);
    return std::nullopt;
}

std::string TProj::GetInputFileOf(const std::string& sWorkDir) const
{
    return ExistingFileIn(*this, sWorkDir, &TWorkDirNode::m_sJobInCoord, {"gms.inp", "lmp.data", "pw.pwin"});
}

std::string TProj::GetOutputFileOf(const std::string& sWorkDir) const
{
    return ExistingFileIn(*this, sWorkDir, &TWorkDirNode::m_sJobOutCoord, {"gms.out", "lmp_final.data", "pw.pwout"});
}

std::string TProj::GetLatestWorkflowSettingFile(const std::string& ext) const
{
    if (GetProjDir().empty()) return {};
    const std::vector<std::string> files = GetListWorkflowSettingFile(GetProjDir(), ext);
    if (files.empty() || WorkflowSettingFileIndex(files.back()) <= 0) return {};
    return files.back();
}
