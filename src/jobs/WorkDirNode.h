#pragma once
#include "jobs/RemoteSolver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZVXMLNode;

// A file a job sends to or fetches from the server: names inside the working
// folder and on the server.
struct RJobFileInfo {
    std::string m_sLocalFile;
    std::string m_sRemoteFile;
    bool m_bLogFile = false; // the job's log or main output

    bool operator==(const RJobFileInfo&) const = default;
};

// The file names a solver's set-up wrote into a new working folder.
struct RSaveProjResult {
    std::string m_sJobScript;    // local job script
    std::string m_sRemoteScript; // job script of a remote job
    std::string m_sJobInCoord;
    std::string m_sJobOutput;
    std::string m_sJobOutCoord;  // may be empty
    std::string m_sJobCheck;
};

// One working folder of a project; the root stands for the project itself and
// has no job. A node owns its children.
class TWorkDirNode {
public:
    std::string m_sName;   // last path component of the folder
    ERemoteSolver m_Solver = ERemoteSolver::SOLVER_OTHER;
    std::string m_sOption; // the step the folder was made for
    TWorkDirNode* m_ParentNode = nullptr;

    // The job; m_sJobName empty means none.
    std::string m_sJobName;
    std::string m_sJobStatus;  // "new", "wait", "pend", "run", "calc_end", "end", "abort"
    std::string m_sFetchStatus; // "local", "no", "part", "all"
    std::string m_sJobScript;
    std::string m_sJobInCoord;
    std::string m_sJobOutput;
    std::string m_sJobOutCoord;
    std::string m_sJobCheck;
    std::string m_sJobRestart;
    std::string m_sJobOption;
    std::string m_sJobMessage;
    std::string m_sJobArchive;
    std::string m_sDesc;
    int32_t m_iJobOrder = 0; // index among the jobs started together
    std::vector<RJobFileInfo> m_JobSendFiles;
    std::vector<RJobFileInfo> m_JobRecvFiles;

    TWorkDirNode() = default;
    ~TWorkDirNode();
    TWorkDirNode(const TWorkDirNode&) = delete;
    TWorkDirNode& operator=(const TWorkDirNode&) = delete;

    const std::vector<std::unique_ptr<TWorkDirNode>>& ChildNodes() const { return m_ChildNodes; }
    int ChildCount() const { return static_cast<int>(m_ChildNodes.size()); }
    const TWorkDirNode& Child(int i) const { return *m_ChildNodes[static_cast<size_t>(i)]; }
    TWorkDirNode& Child(int i) { return *m_ChildNodes[static_cast<size_t>(i)]; }

    // Every field back to its default, children freed.
    void Clear();
    void ClearJobInfo();
    // Fills the job part of a new folder's node. False after a message when a
    // file to send is missing (remote jobs only).
    bool InitForJob(bool bLocal, const std::string& sJobName, int iJobNum, const RSaveProjResult& result,
                    const std::vector<std::string>& slFileSend, const std::vector<std::string>& slFileRecv,
                    const std::string& sDesc);
    // Takes ownership and sets the back pointer.
    TWorkDirNode& AddChild(std::unique_ptr<TWorkDirNode> child);
    TWorkDirNode& AddChild();
    // Detaches a direct child; nullptr when it is not one.
    std::unique_ptr<TWorkDirNode> RemoveChild(const TWorkDirNode& child);

    // Deeper trees read from a file are taken as damage, not as job chains.
    static constexpr int kMaxDepth = 256;

    // Writes this node's attributes, "job" and "workdir" children into element.
    void RestoreXML(TZVXMLNode& element) const;

    // This node or the first descendant (depth-first) named sName; nullptr if none.
    TWorkDirNode* SearchWorkDirNode(const std::string& sName);
    const TWorkDirNode* SearchWorkDirNode(const std::string& sName) const;
    // This node and all descendants, depth-first, this node first.
    std::vector<TWorkDirNode*> GetAllNodes();
    std::vector<const TWorkDirNode*> GetAllNodes() const;
    // Every field equal, over the whole subtree.
    bool IsSameNode(const TWorkDirNode& other) const;

    void AddSendFile(const std::string& sFile);
    void AddRecvFile(const std::string& sFile, bool bIsLog);

    bool HasJob() const { return !m_sJobName.empty(); }

private:
    std::vector<std::unique_ptr<TWorkDirNode>> m_ChildNodes;
};
