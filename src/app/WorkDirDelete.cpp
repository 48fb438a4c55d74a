#include "app/WorkDirDelete.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "model/Message.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Confirmed(const std::string& question)
{
    return TMessage::Show(question, EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) == EMsgResult::Yes;
}

bool IsInside(const std::string& file, const std::string& folder)
{
    if (file.empty()) return false;
    const fs::path rel = fs::path(file).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

bool Failed(const std::string& message)
{
    ShowMessage(message, EMsgType::Error);
    return false;
}

// Read, changed and written under the lock: the job manager may have written
// since the last read, and its states and job settings must survive.
bool RemoveFromProjFile(TProj& proj, const std::string& sWorkDir)
{
    const std::optional<TProjLock> lock = TProjLock::Take(proj.GetFileProj(), TProj::kLockTimeout);
    if (!lock || !proj.ReadFile(proj.GetFileProj())) return Failed("Failed to save the project file.");
    if (!proj.DeleteWorkDir(sWorkDir)) return Failed("Failed to delete the working folder from the project tree.");
    if (!proj.SaveFileUnderLock(*lock)) return Failed("Failed to save the project file.");
    return true;
}

} // namespace

bool DeleteWorkDirAsking(TProj& proj, const std::string& sWorkDir, const std::string& currentFile,
                         const std::function<bool(const std::string& file)>& openInstead)
{
    const std::string folder = proj.GetAbsPathWorkDir(sWorkDir);
    if (!Confirmed("Are you sure you want to delete all files and folders under " + folder + "?")) return false;
    const TWorkDirNode* node = proj.GetWorkDirNode(sWorkDir);
    if (!node) return Failed("Failed to delete the working folder from the project tree.");

    std::vector<std::string> folders;
    for (const TWorkDirNode* n : node->GetAllNodes()) folders.push_back(proj.GetAbsPathWorkDir(n->m_sName));
    if (std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return IsInside(currentFile, f); })) {
        const std::string initial = (fs::path(proj.GetProjDir()) / proj.GetFileStructRel()).string();
        ShowMessage("NOTE: Current file will be changed to " + initial + ".");
        if (!openInstead(initial)) return false;
    }
    // A folder already gone by hand leaves only its node to remove.
    std::error_code ec;
    for (const std::string& f : folders)
        if (fs::exists(fs::symlink_status(f, ec)) && !proj.DeleteWorkDirFolder(f))
            return Failed("Failed to delete the folder.");
    if (!RemoveFromProjFile(proj, sWorkDir)) return false;
    ShowMessage("Successfully deleted.");
    return true;
}

bool DeleteProjAsking(const std::string& sFileProj)
{
    const std::string name = fs::path(sFileProj).stem().string();
    if (!Confirmed("Are you sure you want to delete all files of " + name + "?")) return false;
    const fs::path dir = ProjFileToProjDir(sFileProj);
    // Only a real project folder goes as a whole; anything else could hold the user's other files.
    std::error_code ec;
    if (dir.extension() != kProjDirExt || fs::is_symlink(dir, ec) || !fs::remove_all(dir, ec) || ec)
        return Failed("Failed to delete the folder.");
    ShowMessage("Successfully deleted.");
    return true;
}
