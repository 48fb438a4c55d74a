// A working-folder node in the project file: a "workdir" element (the
// document element for the root) with an optional "job" child.
#include "fileio/ZvXml.h"
#include "jobs/WorkDirNode.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::array<const char*, 8> kJobTexts = {"script",  "incoord", "output", "outcoord",
                                                  "check",   "restart", "option", "archive"};

// The job's text fields in the order of kJobTexts.
template <class Node>
auto JobTexts(Node& node)
{
    return std::array{&node.m_sJobScript, &node.m_sJobInCoord, &node.m_sJobOutput,  &node.m_sJobOutCoord,
                      &node.m_sJobCheck,  &node.m_sJobRestart, &node.m_sJobOption, &node.m_sJobArchive};
}

int32_t ToInt32(std::string_view text, int32_t fallback)
{
    const std::optional<long long> value = ParseInt(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return fallback;
    return static_cast<int32_t>(*value);
}

RJobFileInfo LoadFileInfo(const TZVXMLNode& element)
{
    RJobFileInfo info;
    info.m_bLogFile = XmlToBool(element.GetAttribute("logfile"));
    for (const auto& child : element.ChildNodes()) {
        if (child->NodeName() == "local_file") info.m_sLocalFile = child->Text();
        else if (child->NodeName() == "remote_file") info.m_sRemoteFile = child->Text();
    }
    return info;
}

void SaveFileInfo(TZVXMLNode& parent, const char* tag, const RJobFileInfo& info)
{
    TZVXMLNode& element = parent.AddChild(tag);
    if (info.m_bLogFile) element.SetAttribute("logfile", true);
    if (!info.m_sLocalFile.empty()) element.AddChild("local_file").SetText(info.m_sLocalFile);
    if (!info.m_sRemoteFile.empty()) element.AddChild("remote_file").SetText(info.m_sRemoteFile);
}

void LoadJob(TWorkDirNode& node, const TZVXMLNode& job)
{
    node.m_sJobName = job.GetAttribute("name");
    node.m_sJobStatus = job.GetAttribute("status");
    node.m_sFetchStatus = job.GetAttribute("fetch");
    node.m_sJobMessage = job.GetAttribute("message");
    node.m_iJobOrder = ToInt32(job.GetAttribute("order"), 0);
    node.m_sDesc = job.GetAttribute("desc");
    const auto texts = JobTexts(node);
    for (const auto& child : job.ChildNodes()) {
        const auto tag = std::find(kJobTexts.begin(), kJobTexts.end(), child->NodeName());
        if (tag != kJobTexts.end()) *texts[static_cast<size_t>(tag - kJobTexts.begin())] = child->Text();
        else if (child->NodeName() == "send_file") node.m_JobSendFiles.push_back(LoadFileInfo(*child));
        else if (child->NodeName() == "recv_file") node.m_JobRecvFiles.push_back(LoadFileInfo(*child));
    }
}

void SaveJob(const TWorkDirNode& node, TZVXMLNode& job)
{
    job.SetAttribute("name", node.m_sJobName);
    job.SetAttribute("status", node.m_sJobStatus);
    job.SetAttribute("fetch", node.m_sFetchStatus);
    job.SetAttribute("message", node.m_sJobMessage);
    job.SetAttribute("order", node.m_iJobOrder);
    job.SetAttribute("desc", node.m_sDesc);
    const auto texts = JobTexts(node);
    for (size_t i = 0; i < kJobTexts.size(); ++i)
        if (!texts[i]->empty()) job.AddChild(kJobTexts[i]).SetText(*texts[i]);
    for (const RJobFileInfo& info : node.m_JobSendFiles) SaveFileInfo(job, "send_file", info);
    for (const RJobFileInfo& info : node.m_JobRecvFiles) SaveFileInfo(job, "recv_file", info);
}

} // namespace

bool TWorkDirNode::LoadXML(const TZVXMLNode& element)
{
    // Elements still to read and the node each fills, with its depth; no
    // recursion, so the depth check comes before anything deep is built.
    struct RPending {
        const TZVXMLNode* element;
        TWorkDirNode* node;
        int depth;
    };
    Clear();
    std::vector<RPending> pending{{&element, this, 0}};
    while (!pending.empty()) {
        const RPending item = pending.back();
        pending.pop_back();
        TWorkDirNode& node = *item.node;
        node.m_sName = item.element->GetAttribute("name");
        node.m_Solver = SolverFromKey(item.element->GetAttribute("solver"));
        node.m_sOption = item.element->GetAttribute("option");
        std::vector<RPending> children;
        for (const auto& child : item.element->ChildNodes()) {
            if (child->NodeName() == "job") LoadJob(node, *child);
            else if (child->NodeName() == "workdir") {
                if (item.depth == kMaxDepth) {
                    Clear();
                    return false;
                }
                children.push_back({child.get(), &node.AddChild(), item.depth + 1});
            }
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return true;
}

void TWorkDirNode::RestoreXML(TZVXMLNode& element) const
{
    struct RPending {
        const TWorkDirNode* node;
        TZVXMLNode* element;
    };
    std::vector<RPending> pending{{this, &element}};
    while (!pending.empty()) {
        const RPending item = pending.back();
        pending.pop_back();
        const TWorkDirNode& node = *item.node;
        TZVXMLNode& out = *item.element;
        if (!node.m_sName.empty()) out.SetAttribute("name", node.m_sName);
        if (node.m_Solver != ERemoteSolver::SOLVER_OTHER) out.SetAttribute("solver", std::string(SolverKey(node.m_Solver)));
        if (!node.m_sOption.empty()) out.SetAttribute("option", node.m_sOption);
        if (node.HasJob()) SaveJob(node, out.AddChild("job"));
        std::vector<RPending> children;
        for (const auto& child : node.m_ChildNodes) children.push_back({child.get(), &out.AddChild("workdir")});
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
