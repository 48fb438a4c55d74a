// A working-folder node in the project file: a "workdir" element (the
// document element for the root) with an optional "job" child.
#include "fileio/ZvXml.h"
#include "jobs/WorkDirNodeReader.h"
#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Each tag's position must match the field at the same index in JobTexts, since saving and reading
// both pair them by index; reordering one list alone would move, say, the script text into the
// output field.
constexpr std::array<const char*, 8> kJobTexts = {"script",  "incoord", "output", "outcoord",
                                                  "check",   "restart", "option", "archive"};

// The job's text fields in the order of kJobTexts.
template <class Node>
auto JobTexts(Node& node)
{
    // A template so that a const node yields pointers to const strings for saving, and a mutable
    // node yields writable pointers for the reader.
    return std::array{&node.m_sJobScript, &node.m_sJobInCoord, &node.m_sJobOutput,  &node.m_sJobOutCoord,
                      &node.m_sJobCheck,  &node.m_sJobRestart, &node.m_sJobOption, &node.m_sJobArchive};
}

// Gives fallback when the text is not an integer or lies outside int32_t; for example "3000000000"
// exceeds 2147483647, so a damaged "order" reads as 0.
int32_t ToInt32(std::string_view text, int32_t fallback)
{
    const std::optional<long long> value = ParseInt(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return fallback;
    return static_cast<int32_t>(*value);
}

// The value of an attribute, the last one where the name repeats; empty when absent.
std::string_view Attribute(IZVXMLSubtree::RAttributes attributes, std::string_view name)
{
    // Walks backwards so that, of repeated names, the last one wins.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
        if (it->first == name) return it->second;
    return {};
}

// The logfile attribute and empty names are omitted. Reading back then leaves their defaults,
// false and empty, so the info compares equal to what was saved.
void SaveFileInfo(TZVXMLNode& parent, const char* tag, const RJobFileInfo& info)
{
    TZVXMLNode& element = parent.AddChild(tag);
    if (info.m_bLogFile) element.SetAttribute("logfile", true);
    if (!info.m_sLocalFile.empty()) element.AddChild("local_file").SetText(info.m_sLocalFile);
    if (!info.m_sRemoteFile.empty()) element.AddChild("remote_file").SetText(info.m_sRemoteFile);
}

// The attributes are written even when empty, while empty text children are skipped. The reader
// assigns each attribute field from its attribute, empty when absent, so both shapes read back
// alike.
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
    // Send files come before receive files, each in vector order; the reader appends in document
    // order, so both vectors keep their order.
    for (const RJobFileInfo& info : node.m_JobSendFiles) SaveFileInfo(job, "send_file", info);
    for (const RJobFileInfo& info : node.m_JobRecvFiles) SaveFileInfo(job, "recv_file", info);
}

} // namespace

// depth counts levels below the node's own element, and m_open[d] is the element open at depth d.
// Resizing to depth drops the entries of elements closed since, because a new element at depth d
// replaces whatever was there. Example: Start(0, "workdir") leaves m_open empty, so its parent is
// m_node at level 0 and the child's entry goes to index 0. Start(1, "job") then resizes to 1 and
// takes m_open[0] as its parent.
void TWorkDirNodeReader::Start(int depth, std::string_view name, RAttributes attributes)
{
    m_open.resize(static_cast<size_t>(depth));
    const ROpen parent = depth == 0 ? ROpen{EKind::WorkDir, &m_node} : m_open.back();
    switch (parent.kind) {
    case EKind::WorkDir: m_open.push_back(OpenInWorkDir(parent, name, attributes)); break;
    case EKind::Job: m_open.push_back(OpenInJob(parent, name, attributes)); break;
    case EKind::FileInfo: m_open.push_back(OpenInFileInfo(parent, name)); break;
    default: m_open.emplace_back(); break;
    }
    // An element without text clears its field, as an empty one does.
    if (m_open.back().text) m_open.back().text->clear();
}

// Text at depth d belongs to the element open at depth d, so resizing to d + 1 makes back() that
// element. Only text entries carry a field; text of other elements is dropped.
void TWorkDirNodeReader::Text(int depth, std::string_view text)
{
    m_open.resize(static_cast<size_t>(depth) + 1);
    if (std::string* field = m_open.back().text) *field = text;
}

TWorkDirNodeReader::ROpen TWorkDirNodeReader::OpenInWorkDir(const ROpen& parent, std::string_view name,
                                                           RAttributes attributes)
{
    // A "job" fills the enclosing folder's node and keeps its level, since it adds no folder.
    // Every job attribute is assigned, so a second "job" element overwrites the first's values.
    if (name == "job") {
        TWorkDirNode& node = *parent.node;
        node.m_sJobName = Attribute(attributes, "name");
        node.m_sJobStatus = Attribute(attributes, "status");
        node.m_sFetchStatus = Attribute(attributes, "fetch");
        node.m_sJobMessage = Attribute(attributes, "message");
        node.m_iJobOrder = ToInt32(Attribute(attributes, "order"), 0);
        node.m_sDesc = Attribute(attributes, "desc");
        return {EKind::Job, &node, parent.level};
    }
    // After the limit is hit once, no later "workdir" element anywhere is read. An Ignored entry
    // makes every element below it Ignored through Start's default case.
    if (name != "workdir" || m_bTooDeep) return {};
    // The root is level 0, so a parent at level 256 would give a level-257 child; that is flagged
    // instead.
    if (parent.level == TWorkDirNode::kMaxDepth) {
        m_bTooDeep = true;
        return {};
    }
    // Children are held by unique_ptr, so this node stays at its address while siblings are added,
    // and the pointer kept in ROpen remains valid.
    TWorkDirNode& child = parent.node->AddChild();
    child.m_sName = Attribute(attributes, "name");
    child.m_Solver = SolverFromKey(Attribute(attributes, "solver"));
    child.m_sOption = Attribute(attributes, "option");
    return {EKind::WorkDir, &child, parent.level + 1};
}

TWorkDirNodeReader::ROpen TWorkDirNodeReader::OpenInJob(const ROpen& parent, std::string_view name,
                                                       RAttributes attributes)
{
    TWorkDirNode& node = *parent.node;
    const auto tag = std::find(kJobTexts.begin(), kJobTexts.end(), name);
    if (tag != kJobTexts.end())
        return {EKind::Text, &node, parent.level, nullptr, JobTexts(node)[static_cast<size_t>(tag - kJobTexts.begin())]};
    const bool send = name == "send_file";
    if (!send && name != "recv_file") return {};
    // emplace_back may move earlier infos, but a sibling "send_file" opens at the same depth as
    // the previous one, so Start has already dropped the entries pointing at it.
    RJobFileInfo& info = (send ? node.m_JobSendFiles : node.m_JobRecvFiles).emplace_back();
    info.m_bLogFile = XmlToBool(Attribute(attributes, "logfile"));
    return {EKind::FileInfo, &node, parent.level, &info};
}

TWorkDirNodeReader::ROpen TWorkDirNodeReader::OpenInFileInfo(const ROpen& parent, std::string_view name)
{
    RJobFileInfo& info = *parent.info;
    if (name == "local_file") return {EKind::Text, parent.node, parent.level, &info, &info.m_sLocalFile};
    if (name == "remote_file") return {EKind::Text, parent.node, parent.level, &info, &info.m_sRemoteFile};
    return {};
}

// An explicit stack stands in for recursion, so the depth of the tree does not grow the call
// stack. Each item pairs a node with the element already created for it.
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
        // All of a node's "workdir" elements are added in child order. They are pushed reversed so
        // that the first child is popped next and its subtree is filled first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
