/*
 * Builds and searches a tree of job work folders. Each node owns its children through unique_ptr
 * and points to its parent with a plain pointer that AddChild sets and RemoveChild clears.
 * InitForJob fills a node's job fields from a saved-project result. For a remote job, it also
 * lists the files to send and receive by file name only. Searches run over GetAllNodes, which
 * lists the subtree in pre-order; the non-const overloads call the const ones and cast the
 * constness away.
 */
#include "jobs/WorkDirNode.h"
#include "model/Message.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

// Destroying a node destroys its whole subtree through m_ChildNodes.
TWorkDirNode::~TWorkDirNode() = default;

// m_ParentNode is left as it is, so a cleared node stays attached to its parent.
void TWorkDirNode::Clear()
{
    m_sName.clear();
    m_Solver = ERemoteSolver::SOLVER_OTHER;
    m_sOption.clear();
    m_ChildNodes.clear();
    ClearJobInfo();
}

// Name, solver, option, children and parent stay; only the job's own fields are reset.
void TWorkDirNode::ClearJobInfo()
{
    m_sJobName.clear();
    m_sJobStatus.clear();
    m_sFetchStatus.clear();
    m_sJobScript.clear();
    m_sJobInCoord.clear();
    m_sJobOutput.clear();
    m_sJobOutCoord.clear();
    m_sJobCheck.clear();
    m_sJobRestart.clear();
    m_sJobOption.clear();
    m_sJobMessage.clear();
    m_sJobArchive.clear();
    m_sDesc.clear();
    m_iJobOrder = 0;
    m_JobSendFiles.clear();
    m_JobRecvFiles.clear();
}

bool TWorkDirNode::InitForJob(bool bLocal, const std::string& sJobName, int iJobNum, const RSaveProjResult& result,
                              const std::vector<std::string>& slFileSend, const std::vector<std::string>& slFileRecv,
                              const std::string& sDesc)
{
    // Only a remote job needs its files to send to exist; at the first missing one it returns
    // false before any field changes.
    if (!bLocal) {
        for (const std::string& file : slFileSend) {
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                ShowMessage("Internal error: Some files to be sent are not found. (" + fs::path(file).filename().string() +
                                ")",
                            EMsgType::Error);
                return false;
            }
        }
    }
    m_sJobStatus = "new";
    m_sFetchStatus = bLocal ? "local" : "no";
    m_sJobName = sJobName;
    m_JobSendFiles.clear();
    m_JobRecvFiles.clear();
    // A local job records the local script; a remote one records the remote script.
    m_sJobScript = bLocal ? result.m_sJobScript : result.m_sRemoteScript;
    m_sJobInCoord = result.m_sJobInCoord;
    m_sJobOutput = result.m_sJobOutput;
    // An empty out-coordinate in the result keeps the node's earlier value.
    if (!result.m_sJobOutCoord.empty()) m_sJobOutCoord = result.m_sJobOutCoord;
    m_sJobCheck = result.m_sJobCheck;
    // The job number is shown 1-based: description "opt" with iJobNum 0 gives "opt (1)".
    m_sDesc = sDesc.empty() ? std::string() : sDesc + " (" + std::to_string(iJobNum + 1) + ")";
    m_iJobOrder = iJobNum;
    // A local job keeps both file lists empty, as cleared above.
    if (bLocal) return true;
    for (const std::string& file : slFileSend) AddSendFile(file);
    // The job's output comes first in the receive list and is the only entry flagged as a log
    // here.
    AddRecvFile(m_sJobOutput, true);
    for (const std::string& file : slFileRecv) AddRecvFile(file, false);
    return true;
}

TWorkDirNode& TWorkDirNode::AddChild(std::unique_ptr<TWorkDirNode> child)
{
    // The parent is set before ownership moves; the returned reference stays valid when the vector
    // grows, because only the unique_ptr moves, not the node.
    child->m_ParentNode = this;
    m_ChildNodes.push_back(std::move(child));
    return *m_ChildNodes.back();
}

TWorkDirNode& TWorkDirNode::AddChild() { return AddChild(std::make_unique<TWorkDirNode>()); }

std::unique_ptr<TWorkDirNode> TWorkDirNode::RemoveChild(const TWorkDirNode& child)
{
    // Matches by address, not by content.
    const auto it = std::find_if(m_ChildNodes.begin(), m_ChildNodes.end(),
                                 [&](const std::unique_ptr<TWorkDirNode>& node) { return node.get() == &child; });
    // A node that is not a direct child gives nullptr and leaves the tree unchanged.
    if (it == m_ChildNodes.end()) return nullptr;
    std::unique_ptr<TWorkDirNode> removed = std::move(*it);
    m_ChildNodes.erase(it);
    // The detached subtree now belongs to the caller and has no parent.
    removed->m_ParentNode = nullptr;
    return removed;
}

const TWorkDirNode* TWorkDirNode::SearchWorkDirNode(const std::string& sName) const
{
    // The node itself is checked first, then its descendants in pre-order; with duplicate names,
    // the first in that order wins.
    for (const TWorkDirNode* node : GetAllNodes())
        if (node->m_sName == sName) return node;
    return nullptr;
}

TWorkDirNode* TWorkDirNode::SearchWorkDirNode(const std::string& sName)
{
    // The cast removes a const that this call added, since *this is not const here.
    return const_cast<TWorkDirNode*>(std::as_const(*this).SearchWorkDirNode(sName));
}

std::vector<const TWorkDirNode*> TWorkDirNode::GetAllNodes() const
{
    std::vector<const TWorkDirNode*> nodes;
    std::vector<const TWorkDirNode*> pending{this};
    while (!pending.empty()) {
        const TWorkDirNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        // Children are pushed in reverse so they pop in order: for A with children B and C, and D
        // under B, the result is A, B, D, C.
        for (auto it = node->m_ChildNodes.rbegin(); it != node->m_ChildNodes.rend(); ++it) pending.push_back(it->get());
    }
    return nodes;
}

std::vector<TWorkDirNode*> TWorkDirNode::GetAllNodes()
{
    std::vector<TWorkDirNode*> nodes;
    for (const TWorkDirNode* node : std::as_const(*this).GetAllNodes()) nodes.push_back(const_cast<TWorkDirNode*>(node));
    return nodes;
}

bool TWorkDirNode::IsSameNode(const TWorkDirNode& other) const
{
    // Every field except m_ParentNode is compared, so equal subtrees under different parents still
    // match.
    const bool sameFields =
        m_sName == other.m_sName && m_Solver == other.m_Solver && m_sOption == other.m_sOption &&
        m_sJobName == other.m_sJobName && m_sJobStatus == other.m_sJobStatus &&
        m_sFetchStatus == other.m_sFetchStatus && m_sJobScript == other.m_sJobScript &&
        m_sJobInCoord == other.m_sJobInCoord && m_sJobOutput == other.m_sJobOutput &&
        m_sJobOutCoord == other.m_sJobOutCoord && m_sJobCheck == other.m_sJobCheck &&
        m_sJobRestart == other.m_sJobRestart && m_sJobOption == other.m_sJobOption &&
        m_sJobMessage == other.m_sJobMessage && m_sJobArchive == other.m_sJobArchive && m_sDesc == other.m_sDesc &&
        m_iJobOrder == other.m_iJobOrder && m_JobSendFiles == other.m_JobSendFiles &&
        m_JobRecvFiles == other.m_JobRecvFiles && m_ChildNodes.size() == other.m_ChildNodes.size();
    if (!sameFields) return false;
    // Children are compared by position, so the same children in a different order do not match.
    for (size_t i = 0; i < m_ChildNodes.size(); ++i)
        if (!m_ChildNodes[i]->IsSameNode(*other.m_ChildNodes[i])) return false;
    return true;
}

void TWorkDirNode::AddSendFile(const std::string& sFile)
{
    // Only the file name is kept, twice: "/tmp/a/in.xyz" is listed as "in.xyz".
    const std::string name = fs::path(sFile).filename().string();
    m_JobSendFiles.push_back({name, name, false});
}

void TWorkDirNode::AddRecvFile(const std::string& sFile, bool bIsLog)
{
    const std::string name = fs::path(sFile).filename().string();
    // Names are not checked for duplicates; adding a file twice lists it twice.
    m_JobRecvFiles.push_back({name, name, bIsLog});
}
