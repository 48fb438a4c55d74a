#pragma once
#include "jobs/ProjLock.h"
#include "jobs/RemoteSolver.h"
#include "jobs/SpotJobSetting.h"
#include "jobs/WorkDirNode.h"

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct RParsedProj;

// What one reload tick found.
enum class EProjReload {
    Unchanged,
    Changed,   // the tree was replaced: node pointers taken before are gone
    Skipped,   // another writer holds the lock; nothing read
    Failed,    // the file could not be read; the tree is kept
};

// One project: its file, its initial structure and the tree of working
// folders with their jobs and the job settings by name. The working folders
// all lie directly in the project folder; the tree records which job
// continues which.
//
// Failed operations show their message and leave the project as it was.
// Unlike a plain Init-and-fill, a failed ReadFile keeps the project that was
// open before, so a damaged file never closes the user's project.
class TProj {
public:
    // How long writers wait for the lock before giving up.
    static constexpr std::chrono::milliseconds kLockTimeout{5000};

    TProj();
    ~TProj();
    TProj(TProj&&) noexcept;
    TProj& operator=(TProj&&) noexcept;
    TProj(const TProj&) = delete;
    TProj& operator=(const TProj&) = delete;

    // No file, "temp.zvm", counter 0, an empty root, no job settings.
    void Init();

    // Loads a project file; on failure the message is shown and this project
    // is unchanged. Names in the file that could lead outside the project
    // folder refuse the whole file.
    bool ReadFile(const std::string& sFileProj);
    // Writes the project (creating the project folder) under the lock.
    bool SaveFileAs(const std::string& sFileProj);
    bool SaveFile();
    // The same for a caller that already holds the lock of the file.
    bool SaveFileUnderLock(const TProjLock& lock);
    // Re-reads only the working-folder tree; replaces it when any field
    // differs. Clears the current working folder when it left the tree.
    EProjReload ReloadFile();

    // The project file as text, as SaveFileAs writes it.
    std::string ToXML() const;
    // Fills this project from the text of a project file (ReadFile without
    // the file); sFileProj is the path the text came from. A failure shows
    // its message and leaves the project initialised plus what was read
    // before it.
    bool LoadXML(std::string_view text, const std::string& sFileProj);

    // Project folder + "/" + prefix + next counter + "_" + code + "_" + option;
    // counts up. Empty (counter kept) for a solver without a folder code.
    std::string GetWorkDirNew(ERemoteSolver solver, const std::string& sOption, const std::string& sPrefix);
    // Adds a node for sWorkDir under sParentWorkDir's node (the root when
    // empty); false when the parent is not in the tree or the name is unsafe.
    bool UpdateProj(const std::string& sWorkDir, const std::string& sParentWorkDir, const std::string& sOption,
                    ERemoteSolver solver);
    // UpdateProj, then SaveFile; with a parent the project file must exist.
    bool UpdateProjFile(const std::string& sWorkDir, const std::string& sParentWorkDir,
                        const std::string& sOption, ERemoteSolver solver);
    // The node named like the last component of sWorkDir, or nullptr. Change
    // the tree only through TProj: the lookup keeps an index by name.
    TWorkDirNode* GetWorkDirNode(const std::string& sWorkDir);
    const TWorkDirNode* GetWorkDirNode(const std::string& sWorkDir) const;
    // Removes the node and its subtree from the tree (not from the disk).
    bool DeleteWorkDir(const std::string& sWorkDir);
    // Deletes the working folder from the disk: only a real folder directly
    // inside the project folder; links inside are removed, never followed.
    bool DeleteWorkDirFolder(const std::string& sWorkDir) const;

    // "Exec1" ... "Exec1000", the first unused; empty after "ERROR: Too many jobs.".
    std::string GetNextJobName() const;
    void SetSpotJobSetting(const std::string& sName, const RSpotJobSetting& setting);
    std::optional<RSpotJobSetting> GetSpotJobSetting(const std::string& sName) const;

    // Per working folder, through its node and its job's setting; empty or
    // nullopt (SOLVER_OTHER) when unknown.
    std::optional<RSpotJobSetting> GetJobSetting(const std::string& sWorkDir) const;
    std::string GetOptions(const std::string& sWorkDir) const;
    std::string GetStatus(const std::string& sWorkDir) const;
    std::string GetFetchStatus(const std::string& sWorkDir) const;
    std::string GetProfile(const std::string& sWorkDir) const;
    ERemoteSolver GetSolver(const std::string& sWorkDir) const;

    // Folder names depth-first, without the root.
    std::vector<std::string> GetListWorkDir() const;
    int GetNumWorkDir() const;
    std::vector<std::string> GetAbsPathWorkDirEach() const;
    // Ancestor folder names, nearest first, up to a child of the root.
    std::vector<std::string> GetParentList(const std::string& sWorkDir) const;
    // Folder name to parent name ("" under the root), status, fetch status.
    std::map<std::string, std::string> GetDictParent() const;
    std::map<std::string, std::string> GetDictStatus() const;
    std::map<std::string, std::string> GetDictFetchStatus() const;

    // "", "run(n)", "abort(k/n)", "pend(k/n)" or "all end".
    std::string GetStatusWhole() const;
    // Display names of the folders' solvers, each once, joined with ",".
    std::string GetStrSolverList() const;
    // One line per folder, depth-first, with tree connectors.
    std::vector<std::string> GetStrWorkDirTree() const;

    // The job's input / output coordinates inside its folder when the file
    // exists, else the first existing of the usual names; empty otherwise.
    std::string GetInputFileOf(const std::string& sWorkDir) const;
    std::string GetOutputFileOf(const std::string& sWorkDir) const;

    bool HasRemoteDir() const;
    // Creates project folder + "/" + sName, or sName + 1, 2, ... when taken.
    std::optional<std::string> CreateTempDir(const std::string& sName) const;
    // The workflow setting file with the highest index above 0 in the project folder.
    std::string GetLatestWorkflowSettingFile(const std::string& ext) const;

    // Project folder (folder of the project file); empty without a file.
    std::string GetProjDir() const;
    // Project file name without folder and extension.
    std::string GetProjName() const;
    // Absolute path of a working folder of this project.
    std::string GetAbsPathWorkDir(const std::string& sName) const;

    const std::string& GetFileProj() const { return m_sFileProj; }
    const std::string& GetFileStructRel() const { return m_sFileStructRel; }
    void SetFileStructRel(const std::string& s) { m_sFileStructRel = s; }
    const std::string& GetDirWork() const { return m_sDirWork; }
    void SetDirWork(const std::string& s) { m_sDirWork = s; }
    const std::string& GetDesc() const { return m_sDesc; }
    void SetDesc(const std::string& s) { m_sDesc = s; }
    const std::string& GetSolverText() const { return m_sSolver; }
    void SetSolverText(const std::string& s) { m_sSolver = s; }
    int32_t GetCntWorkDir() const { return m_iCntWorkDir; }
    const TWorkDirNode& GetRootNode() const { return *m_RootNode; }
    const std::vector<std::string>& GetJobNames() const { return m_JobNames; }
    const std::vector<RSpotJobSetting>& GetJobSettings() const { return m_JobSettings; }

private:
    bool LoadParsed(RParsedProj& parsed, const std::string& sFileProj);
    bool WriteFile(const std::string& sFileProj) const;
    void InvalidateIndex() const;

    std::string m_sFileProj;
    std::string m_sFileStructRel;
    std::string m_sDirWork;
    std::string m_sDesc;
    std::string m_sSolver;
    int32_t m_iCntWorkDir = 0;
    std::unique_ptr<TWorkDirNode> m_RootNode;
    std::vector<std::string> m_JobNames;
    std::vector<RSpotJobSetting> m_JobSettings; // entry i belongs to m_JobNames[i]

    // First node of each name in depth-first order; rebuilt on demand.
    mutable std::unordered_map<std::string, TWorkDirNode*> m_NodeIndex;
    mutable bool m_bIndexValid = false;
};

// The project's tooltip: name, summary, folder count, solvers, creation time
// of the file, path, description, one per line.
std::string FormatHintMsg(const TProj& proj, std::time_t created);
// The same read from a project file; empty after a message when it cannot be read.
std::string GetHintMsg(const std::string& sFileProj);
