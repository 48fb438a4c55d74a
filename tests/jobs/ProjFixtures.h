#pragma once
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

// A project folder "<temp>/demo.zvpjdata" with its project file path.
struct ProjFolder {
    TempDir dir;
    std::string projDir = ProjDirOf(dir.Path().string(), "demo");
    std::string file = ProjFileOf(dir.Path().string(), "demo");

    ProjFolder() { std::filesystem::create_directories(projDir); }
    std::string InProj(const std::string& name) const { return (std::filesystem::path(projDir) / name).string(); }
};

// Adds a folder named <prefix><k>_<code>_<option> under parent (root when empty).
inline std::string AddFolder(TProj& proj, ERemoteSolver solver, const std::string& option,
                             const std::string& parent = "")
{
    const std::string dir = proj.GetWorkDirNew(solver, option, "work");
    proj.UpdateProj(dir, parent, option, solver);
    return LastPathComponent(dir);
}

inline void SetStatus(TProj& proj, const std::string& folder, const std::string& status,
                      const std::string& fetch = "local")
{
    TWorkDirNode* node = proj.GetWorkDirNode(folder);
    node->m_sJobName = "Exec1";
    node->m_sJobStatus = status;
    node->m_sFetchStatus = fetch;
}
