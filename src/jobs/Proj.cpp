/*
 * Keeps the project in memory: the working-folder tree under a nameless root, the job settings,
 * and the counter that numbers new folders. Every lookup by folder path uses only the path's last
 * component and goes through GetWorkDirNode, which builds a name-to-node index when it is first
 * needed. Each method that replaces the root or drops nodes invalidates that index first, so no
 * dangling pointer is read. Job names and their settings sit in two vectors that are always
 * appended and indexed together.
 */
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "model/Message.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

// Init creates the root node; every tree walk below dereferences m_RootNode without a null check.
TProj::TProj() { Init(); }
TProj::~TProj() = default;
TProj::TProj(TProj&&) noexcept = default;
TProj& TProj::operator=(TProj&&) noexcept = default;

void TProj::Init()
{
    m_sFileProj.clear();
    m_sFileStructRel = kProjStructFile;
    m_sDirWork.clear();
    m_sDesc.clear();
    m_sSolver.clear();
    m_iCntWorkDir = 0;
    // The old tree is freed here, so the index must be dropped with it.
    m_RootNode = std::make_unique<TWorkDirNode>();
    m_JobNames.clear();
    m_JobSettings.clear();
    InvalidateIndex();
}

// Const because the const GetWorkDirNode rebuilds the index; both index members are mutable.
void TProj::InvalidateIndex() const
{
    m_NodeIndex.clear();
    m_bIndexValid = false;
}

std::string TProj::GetProjDir() const { return m_sFileProj.empty() ? std::string() : ProjFileToProjDir(m_sFileProj); }

// The file name without folder and extension, e.g. "x/demo.ext" gives "demo"; empty when there is
// no file.
std::string TProj::GetProjName() const { return fs::path(m_sFileProj).stem().string(); }

std::string TProj::GetAbsPathWorkDir(const std::string& sName) const { return (fs::path(GetProjDir()) / sName).string(); }

std::string TProj::GetWorkDirNew(ERemoteSolver solver, const std::string& sOption, const std::string& sPrefix)
{
    const std::string code = SolverFolderCode(solver);
    if (code.empty()) return {};
    // Example: prefix "W", counter 4, code C, option "opt" give "W5_C_opt".
    const std::string name = sPrefix + std::to_string(m_iCntWorkDir + 1) + "_" + code + "_" + sOption;
    if (!IsSafePathComponent(name)) {
        ShowMessage("ERROR: Invalid working folder name (" + name + ")", EMsgType::Error);
        return {};
    }
    // The counter is raised only after the name passes the check, so a refused name uses up no
    // number.
    ++m_iCntWorkDir;
    return GetAbsPathWorkDir(name);
}

bool TProj::UpdateProj(const std::string& sWorkDir, const std::string& sParentWorkDir, const std::string& sOption,
                       ERemoteSolver solver)
{
    // Only the last component is stored; the tree holds names, and the folder is always rebuilt
    // from the project folder.
    const std::string name = LastPathComponent(sWorkDir);
    if (!IsSafePathComponent(name)) {
        ShowMessage("ERROR: Invalid working folder name (" + name + ")", EMsgType::Error);
        return false;
    }
    // GetWorkDirNode may rebuild the index here, so the emplace below starts from an up-to-date
    // index.
    TWorkDirNode* parent = sParentWorkDir.empty() ? m_RootNode.get() : GetWorkDirNode(sParentWorkDir);
    if (!parent) {
        ShowMessage("ERROR: Working folder was not found in the project (" + sParentWorkDir + ")", EMsgType::Error);
        return false;
    }
    TWorkDirNode& node = parent->AddChild();
    node.m_sName = name;
    node.m_sOption = sOption;
    node.m_Solver = solver;
    // A repeated name may come earlier in depth-first order: look it up afresh.
    if (m_bIndexValid && !m_NodeIndex.emplace(name, &node).second) InvalidateIndex();
    return true;
}

bool TProj::UpdateProjFile(const std::string& sWorkDir, const std::string& sParentWorkDir, const std::string& sOption,
                           ERemoteSolver solver)
{
    // Only a first-level folder may be added before the file exists; SaveFile then creates it.
    if (!sParentWorkDir.empty() && !CheckProjFileExists(m_sFileProj)) {
        ShowMessage("ERROR: Project file was not found (" + m_sFileProj + ")", EMsgType::Error);
        return false;
    }
    // SaveFile runs only after the node has been added.
    return UpdateProj(sWorkDir, sParentWorkDir, sOption, solver) && SaveFile();
}

const TWorkDirNode* TProj::GetWorkDirNode(const std::string& sWorkDir) const
{
    const std::string name = LastPathComponent(sWorkDir);
    // A valid index answers a miss at once; a hit is trusted only when the node still carries that
    // name.
    if (m_bIndexValid) {
        const auto it = m_NodeIndex.find(name);
        if (it == m_NodeIndex.end()) return nullptr;
        if (it->second->m_sName == name) return it->second;
        InvalidateIndex(); // renamed through a node pointer
    }
    // emplace keeps the first node of a name in depth-first order, matching the pass that takes no
    // index.
    for (TWorkDirNode* node : m_RootNode->GetAllNodes()) m_NodeIndex.emplace(node->m_sName, node);
    m_bIndexValid = true;
    const auto it = m_NodeIndex.find(name);
    return it == m_NodeIndex.end() ? nullptr : it->second;
}

TWorkDirNode* TProj::GetWorkDirNode(const std::string& sWorkDir)
{
    // Shares the const lookup; the cast is sound because this overload is reached only through a
    // non-const object.
    return const_cast<TWorkDirNode*>(std::as_const(*this).GetWorkDirNode(sWorkDir));
}

bool TProj::DeleteWorkDir(const std::string& sWorkDir)
{
    TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    // An unknown name fails, and so does the root, which has no parent.
    if (!node || !node->m_ParentNode) return false;
    // Dropped before removal, because the index holds pointers into the subtree that is about to
    // be freed.
    InvalidateIndex();
    return node->m_ParentNode->RemoveChild(*node) != nullptr;
}

std::string TProj::GetNextJobName() const
{
    // Linear scan for the first gap: with Exec1 and Exec3 taken it returns Exec2.
    for (int i = 1; i <= 1000; ++i) {
        std::string name = "Exec" + std::to_string(i);
        if (std::find(m_JobNames.begin(), m_JobNames.end(), name) == m_JobNames.end()) return name;
    }
    ShowMessage("ERROR: Too many jobs.", EMsgType::Error);
    return {};
}

void TProj::SetSpotJobSetting(const std::string& sName, const RSpotJobSetting& setting)
{
    const auto it = std::find(m_JobNames.begin(), m_JobNames.end(), sName);
    if (it != m_JobNames.end()) {
        // The iterator's offset in m_JobNames is the index of the matching setting.
        m_JobSettings[static_cast<size_t>(it - m_JobNames.begin())] = setting;
        return;
    }
    // A new name appends to both vectors, which keeps them the same length.
    m_JobNames.push_back(sName);
    m_JobSettings.push_back(setting);
}

std::optional<RSpotJobSetting> TProj::GetSpotJobSetting(const std::string& sName) const
{
    const auto it = std::find(m_JobNames.begin(), m_JobNames.end(), sName);
    if (it == m_JobNames.end()) return std::nullopt;
    return m_JobSettings[static_cast<size_t>(it - m_JobNames.begin())];
}

std::optional<RSpotJobSetting> TProj::GetJobSetting(const std::string& sWorkDir) const
{
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    // A folder without a job gives nullopt, as does an unknown folder.
    return node && node->HasJob() ? GetSpotJobSetting(node->m_sJobName) : std::nullopt;
}

std::string TProj::GetOptions(const std::string& sWorkDir) const
{
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    return node ? node->m_sOption : std::string();
}

std::string TProj::GetStatus(const std::string& sWorkDir) const
{
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    return node ? node->m_sJobStatus : std::string();
}

std::string TProj::GetFetchStatus(const std::string& sWorkDir) const
{
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    return node ? node->m_sFetchStatus : std::string();
}

std::string TProj::GetProfile(const std::string& sWorkDir) const
{
    const std::optional<RSpotJobSetting> setting = GetJobSetting(sWorkDir);
    return setting ? setting->m_sProfile : std::string();
}

ERemoteSolver TProj::GetSolver(const std::string& sWorkDir) const
{
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    return node ? node->m_Solver : ERemoteSolver::SOLVER_OTHER;
}

std::vector<std::string> TProj::GetListWorkDir() const
{
    std::vector<std::string> names;
    for (const TWorkDirNode* node : m_RootNode->GetAllNodes())
        if (node != m_RootNode.get()) names.push_back(node->m_sName);
    return names;
}

// Minus one for the root: a fresh project has 0 folders.
int TProj::GetNumWorkDir() const { return static_cast<int>(m_RootNode->GetAllNodes().size()) - 1; }

std::vector<std::string> TProj::GetAbsPathWorkDirEach() const
{
    std::vector<std::string> paths;
    for (const std::string& name : GetListWorkDir()) paths.push_back(GetAbsPathWorkDir(name));
    return paths;
}

std::vector<std::string> TProj::GetParentList(const std::string& sWorkDir) const
{
    std::vector<std::string> names;
    const TWorkDirNode* node = GetWorkDirNode(sWorkDir);
    if (!node) return names;
    // Stops before the root: for root→A→B→C, C gives {B, A} and A gives an empty list.
    for (const TWorkDirNode* parent = node->m_ParentNode; parent && parent != m_RootNode.get();
         parent = parent->m_ParentNode)
        names.push_back(parent->m_sName);
    return names;
}

namespace {

// Folder name to one text of each folder, the first folder of a name winning.
template <class Text>
std::map<std::string, std::string> FolderMap(const TWorkDirNode& root, Text text)
{
    std::map<std::string, std::string> map;
    for (const TWorkDirNode* node : root.GetAllNodes())
        if (node != &root) map.emplace(node->m_sName, text(*node));
    return map;
}

} // namespace

std::map<std::string, std::string> TProj::GetDictParent() const
{
    const TWorkDirNode* root = m_RootNode.get();
    return FolderMap(*root, [root](const TWorkDirNode& node) {
        // Children of the root map to "", the others to their parent's name.
        return node.m_ParentNode == root ? std::string() : node.m_ParentNode->m_sName;
    });
}

std::map<std::string, std::string> TProj::GetDictStatus() const
{
    return FolderMap(*m_RootNode, [](const TWorkDirNode& node) { return node.m_sJobStatus; });
}

std::map<std::string, std::string> TProj::GetDictFetchStatus() const
{
    return FolderMap(*m_RootNode, [](const TWorkDirNode& node) { return node.m_sFetchStatus; });
}

bool TProj::HasRemoteDir() const
{
    // Only the profiles are looked at: any setting with a non-empty profile counts as remote.
    return std::any_of(m_JobSettings.begin(), m_JobSettings.end(),
                       [](const RSpotJobSetting& setting) { return !setting.m_sProfile.empty(); });
}
