/*
 * Checks names for new projects, lays out a new project on disk, and turns a user-given path into
 * a project to open or create. OpenOrCreateProj makes the path absolute and tries
 * ResolveExistingProjFile. When nothing is found, it splits the path with DirAndName and hands
 * folder and name to CreateNewProj. Problems are shown through ShowMessage, while callers receive
 * only a bool or an EProjOpenResult.
 */
#include "jobs/ProjOpen.h"
#include "fileio/ModelFile.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "jobs/ProjStatusText.h"
#include "model/Message.h"

#include <filesystem>

namespace fs = std::filesystem;

bool CheckNewProjName(const std::string& sName)
{
    if (sName.empty()) {
        ShowMessage("Enter project name", EMsgType::Warning);
        return false;
    }
    // A solver key would be taken for a solver on the command line; a
    // separator or ".." would put the project somewhere else.
    if (SolverFromKey(sName) != ERemoteSolver::SOLVER_OTHER || !IsSafePathComponent(sName)) {
        ShowMessage("Project name entered is not allowed.", EMsgType::Warning);
        return false;
    }
    if (sName.find(' ') != std::string::npos) {
        ShowMessage("Project name cannot contain spaces.", EMsgType::Warning);
        return false;
    }
    return true;
}

bool CreateNewProj(const std::string& sDir, const std::string& sName, const TMainModel& model, TProj& proj)
{
    if (!CheckNewProjName(sName)) return false;
    std::error_code ec;
    if (!fs::is_directory(sDir, ec)) {
        ShowMessage("Invalid directory", EMsgType::Error);
        return false;
    }
    const std::string sFileProj = ProjFileOf(sDir, sName);
    // symlink_status makes a dangling link count as existing, so it is neither followed nor
    // replaced.
    if (fs::exists(fs::symlink_status(sFileProj, ec))) {
        ShowMessage("ERROR: \"" + sFileProj + "\" already exists.", EMsgType::Error);
        return false;
    }
    const fs::path sProjDir = ProjDirOf(sDir, sName);
    // A failure here only sets ec; the check below then skips SaveModelFile.
    fs::create_directories(sProjDir, ec);
    std::string error;
    if (ec || !SaveModelFile((sProjDir / kProjStructFile).string(), model, error)) {
        // ec picks the message: a folder failure gets its own text, otherwise SaveModelFile's
        // error is shown.
        ShowMessage(ec ? "ERROR: Failed to create folder: " + sProjDir.string() : error, EMsgType::Error);
        return false;
    }
    // The project is built in a local object so that proj stays untouched when SaveFileAs fails.
    TProj created;
    if (!created.SaveFileAs(sFileProj)) return false;
    proj = std::move(created);
    return true;
}

namespace {

// "<dir>/<name>.zvpj" (the extension may be left out) as folder and name.
std::pair<std::string, std::string> DirAndName(const std::string& sPath)
{
    const fs::path path(sPath);
    // Example: "/a/p.zvpj" gives ("/a","p"), "/a/p" gives ("/a","p"), and "p" gives (".","p").
    const std::string name = IsProjFile(sPath) ? path.stem().string() : path.filename().string();
    const std::string dir = path.parent_path().empty() ? "." : path.parent_path().string();
    return {dir, name};
}

} // namespace

std::string ResolveExistingProjFile(const std::string& sPath)
{
    // The exact path is tried first, then the same name inside its data folder.
    if (CheckProjFileExists(sPath)) return sPath;
    const auto [dir, name] = DirAndName(sPath);
    const std::string inside = ProjFileOf(dir, name);
    return CheckProjFileExists(inside) ? inside : std::string();
}

EProjOpenResult OpenOrCreateProj(const std::string& sGivenPath, const TMainModel& model, TProj& proj)
{
    std::error_code ec;
    // A relative path is taken from the working folder, and lexically_normal removes "." and ".."
    // parts before any lookup.
    const std::string sPath = fs::absolute(sGivenPath, ec).lexically_normal().string();
    if (sGivenPath.empty() || ec) {
        ShowMessage("ERROR: Invalid project file name (" + sGivenPath + ")", EMsgType::Error);
        return EProjOpenResult::Failed;
    }
    if (const std::string existing = ResolveExistingProjFile(sPath); !existing.empty())
        return proj.ReadFile(existing) ? EProjOpenResult::Opened : EProjOpenResult::Failed;
    // Example: "notes.txt" is refused, while "p" with no extension goes on to create project p.
    if (!fs::path(sPath).extension().empty() && !IsProjFile(sPath)) {
        ShowMessage("ERROR: " + sPath + " is not a project file (.zvpj).", EMsgType::Error);
        return EProjOpenResult::Failed;
    }
    const auto [dir, name] = DirAndName(sPath);
    return CreateNewProj(dir, name, model, proj) ? EProjOpenResult::Created : EProjOpenResult::Failed;
}

std::string ProjReportLine(const TProj& proj)
{
    const std::string summary = proj.GetStatusWhole();
    // Shows "-" when GetStatusWhole is empty.
    return "Project: " + proj.GetFileProj() + ", " + std::to_string(proj.GetNumWorkDir()) +
           " working folders, status " + (summary.empty() ? "-" : SummaryText(summary));
}
