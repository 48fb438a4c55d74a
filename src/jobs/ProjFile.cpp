// The project file: reading, writing under the lock, and the periodic reload.
#include "fileio/ZvXml.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "jobs/WorkDirNodeReader.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <filesystem>
#include <limits>
#include <thread>

namespace fs = std::filesystem;

// A project file parsed: the document holds all but the working folders,
// which the reader builds while the text is parsed.
struct RParsedProj {
    // Holds everything except the workdir and job elements, which the divert sends to the reader.
    TZVXMLDocument document;
    // Starts as an empty root; the reader adds the folders to it while the text is parsed.
    std::unique_ptr<TWorkDirNode> tree = std::make_unique<TWorkDirNode>();
    // False when the reader met folders nested beyond its depth limit; TakeTree then refuses the
    // file.
    bool bWithinDepth = true;
};

namespace {

// The top element that ToXML writes.
constexpr const char* kDocumentElement = "zvpj";
// Total time CreateDirWithRetries keeps trying, with 50 ms pauses, so about twenty tries.
constexpr std::chrono::milliseconds kCreateDirRetry{1000};

std::string RefusedNameMessage(const std::string& name, const std::string& sFileProj)
{
    return "ERROR: The project file " + sFileProj + " was refused: \"" + name +
           "\" is not allowed as a name inside the project folder.";
}

// Every name in the tree must stay inside the project folder: folder names
// are single components and the job's files relative paths below them.
std::optional<std::string> UnsafeNameIn(const TWorkDirNode& root)
{
    for (const TWorkDirNode* node : root.GetAllNodes()) {
        // Only the root may have no name, since a file may lack the "name" attribute; every other
        // folder name must be one safe component.
        const bool nameless = node == &root && node->m_sName.empty();
        if (!nameless && !IsSafePathComponent(node->m_sName)) return node->m_sName;
        // Empty file fields are allowed; any other value must be a relative path that stays below
        // the folder.
        for (const std::string* file : {&node->m_sJobScript, &node->m_sJobInCoord, &node->m_sJobOutput,
                                        &node->m_sJobOutCoord, &node->m_sJobCheck})
            if (!file->empty() && !IsSafeRelativePath(*file)) return *file;
        for (const auto* files : {&node->m_JobSendFiles, &node->m_JobRecvFiles})
            for (const RJobFileInfo& info : *files)
                if (!info.m_sLocalFile.empty() && !IsSafeRelativePath(info.m_sLocalFile)) return info.m_sLocalFile;
    }
    return std::nullopt;
}

// Parses with parse(divert), a call of one of the document's loaders.
template <class Parse>
std::optional<RParsedProj> ParseProj(const std::string& sFileProj, std::string& error, Parse&& parse)
{
    RParsedProj parsed;
    TWorkDirNodeReader reader(*parsed.tree);
    // Elements named workdir or job are diverted to the reader only when exactly one element is
    // open above them; others go into the document.
    const TZVXMLDivert divert = [&reader](std::span<TZVXMLNode* const> path, std::string_view name) {
        return path.size() == 1 && (name == "workdir" || name == "job") ? &reader : nullptr;
    };
    try {
        parsed.document = parse(divert);
        // The depth flag is copied out now, because the reader lives only in this call.
        parsed.bWithinDepth = reader.IsWithinDepth();
        return parsed;
    } catch (const EZVXMLParseError& e) {
        error = "ERROR: " + sFileProj + ": " + e.what();
    } catch (const EZVXMLError& e) {
        error = std::string("ERROR: ") + e.what();
    }
    return std::nullopt;
}

std::optional<RParsedProj> ParseFile(const std::string& sFileProj, std::string& error)
{
    return ParseProj(sFileProj, error, [&](const TZVXMLDivert& divert) {
        return TZVXMLDocument::LoadXMLDocument(sFileProj, divert);
    });
}

// The working-folder tree of a parsed project, with the root's own fields
// from the document element; empty with error set when it is too deep or
// names a place outside the project folder.
std::unique_ptr<TWorkDirNode> TakeTree(RParsedProj& parsed, const std::string& sFileProj, std::string& error)
{
    // Checked first: a tree cut off by the depth limit is never used.
    if (!parsed.bWithinDepth) {
        error = "ERROR: Project file selected may be broken. (Working folders nested too deeply) " + sFileProj;
        return nullptr;
    }
    const TZVXMLNode& element = *parsed.document.DocumentElement();
    // Moves the tree out of parsed, so this runs once for each parse.
    std::unique_ptr<TWorkDirNode> root = std::move(parsed.tree);
    // The root's name and option come from the top element's attributes, so UnsafeNameIn checks
    // them too.
    root->m_sName = element.GetAttribute("name");
    root->m_sOption = element.GetAttribute("option");
    // The document element's "solver" is the project's text, not a solver of the root.
    root->m_Solver = ERemoteSolver::SOLVER_OTHER;
    if (const std::optional<std::string> unsafe = UnsafeNameIn(*root)) {
        error = RefusedNameMessage(*unsafe, sFileProj);
        return nullptr;
    }
    return root;
}

// A missing tag, unparsable text or a value outside int32 gives the fallback, e.g. "3000000000"
// gives fallback.
int32_t ReadInt32(const TZVXMLNode& parent, std::string_view tag, int32_t fallback)
{
    const TZVXMLNode* node = parent.ChildNodes().FindNode(tag);
    const std::optional<long long> value = node ? ParseInt(node->Text()) : std::nullopt;
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return fallback;
    return static_cast<int32_t>(*value);
}

RSpotJobSetting LoadJobSetting(const TZVXMLNode& element)
{
    RSpotJobSetting setting;
    const auto text = [&](std::string_view tag, std::string& field) {
        if (const TZVXMLNode* node = element.ChildNodes().FindNode(tag)) field = node->Text();
    };
    const auto flag = [&](std::string_view tag, bool& field) {
        if (const TZVXMLNode* node = element.ChildNodes().FindNode(tag)) field = XmlToBool(node->Text());
    };
    // A missing tag gives 0; a value outside 0..2 becomes CANCEL rather than an invalid enum
    // value.
    const int32_t result = ReadInt32(element, "result", 0);
    setting.m_Result = result >= 0 && result <= 2 ? static_cast<EResultSpotJobSetting>(result)
                                                  : EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_CANCEL;
    // A missing tag leaves the field at its RSpotJobSetting default.
    text("profile", setting.m_sProfile);
    // Process and thread counts default to 1 when missing or unreadable.
    setting.m_nProc = ReadInt32(element, "proc", 1);
    setting.m_nThread = ReadInt32(element, "thread", 1);
    text("solver", setting.m_sSolver);
    text("template", setting.m_sTemplate);
    text("option", setting.m_sOption);
    flag("do_not_run", setting.m_bDoNotRun);
    flag("get_archive", setting.m_bGetArchive);
    text("prefix", setting.m_sPrefix);
    text("descinit", setting.m_sDescInit);
    text("seq_script", setting.m_sSeqScript);
    text("remote_dir", setting.m_sRemoteDir);
    return setting;
}

void SaveJobSetting(TZVXMLNode& parent, const std::string& sName, const RSpotJobSetting& setting)
{
    // The same tag names as in LoadJobSetting, so a save and reload keeps every field.
    TZVXMLNode& element = parent.AddChild("job_setting");
    element.SetAttribute("name", sName);
    element.AddChild("result").SetText(static_cast<int>(setting.m_Result));
    element.AddChild("profile").SetText(setting.m_sProfile);
    element.AddChild("proc").SetText(static_cast<int>(setting.m_nProc));
    element.AddChild("thread").SetText(static_cast<int>(setting.m_nThread));
    element.AddChild("solver").SetText(setting.m_sSolver);
    element.AddChild("template").SetText(setting.m_sTemplate);
    element.AddChild("option").SetText(setting.m_sOption);
    element.AddChild("do_not_run").SetText(setting.m_bDoNotRun);
    element.AddChild("get_archive").SetText(setting.m_bGetArchive);
    element.AddChild("prefix").SetText(setting.m_sPrefix);
    element.AddChild("descinit").SetText(setting.m_sDescInit);
    element.AddChild("seq_script").SetText(setting.m_sSeqScript);
    element.AddChild("remote_dir").SetText(setting.m_sRemoteDir);
}

bool CreateDirWithRetries(const std::string& sDir)
{
    // The loop always tries at least once before the deadline is checked.
    const auto deadline = std::chrono::steady_clock::now() + kCreateDirRetry;
    for (;;) {
        std::error_code ec;
        fs::create_directories(sDir, ec);
        // Success is judged by the folder existing, so a folder that was already there counts too.
        if (fs::is_directory(sDir, ec)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

bool TProj::ReadFile(const std::string& sFileProj)
{
    std::string error;
    std::optional<RParsedProj> parsed = ParseFile(sFileProj, error);
    if (!parsed) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    // Loaded into a fresh TProj and moved in only on success, so a failure at any later step
    // leaves this project as it was.
    TProj read;
    // LoadParsed has already shown its own message.
    if (!read.LoadParsed(*parsed, sFileProj)) return false;
    *this = std::move(read);
    return true;
}

bool TProj::LoadXML(std::string_view text, const std::string& sFileProj)
{
    std::string error;
    std::optional<RParsedProj> parsed =
        ParseProj(sFileProj, error, [text](const TZVXMLDivert& divert) { return TZVXMLDocument::LoadXML(text, divert); });
    if (!parsed) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    // Unlike ReadFile, this loads straight into this object.
    return LoadParsed(*parsed, sFileProj);
}

bool TProj::LoadParsed(RParsedProj& parsed, const std::string& sFileProj)
{
    const TZVXMLNode* root = parsed.document.DocumentElement();
    // Refused before Init, so a file without "zvver" changes nothing.
    if (!root || root->GetAttribute("zvver").empty()) {
        ShowMessage("The project file generated before V10 is no longer supported.", EMsgType::Error);
        return false;
    }
    // From here on, a failure leaves the project initialised plus whatever was read before it.
    Init();
    std::string error;
    std::unique_ptr<TWorkDirNode> tree = TakeTree(parsed, sFileProj, error);
    if (!tree) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    m_RootNode = std::move(tree);
    // Only job_setting children are read here, in file order, into the two vectors.
    for (const auto& child : root->ChildNodes()) {
        if (child->NodeName() != "job_setting") continue;
        m_JobNames.push_back(child->GetAttribute("name"));
        m_JobSettings.push_back(LoadJobSetting(*child));
    }
    // Set before GetProjDir, which is derived from it.
    m_sFileProj = sFileProj;
    const std::string sProjDir = GetProjDir();
    if (!root->HasAttribute("structfile")) {
        ShowMessage("ERROR: Attibute \"structfile\" was not found in zvpj file.", EMsgType::Error);
        return false;
    }
    m_sFileStructRel = root->GetAttribute("structfile");
    // An empty "structfile" falls back to the default name, but only when that file exists in the
    // project folder.
    if (m_sFileStructRel.empty()) {
        std::error_code ec;
        if (!fs::exists(fs::path(sProjDir) / kProjStructFile, ec)) {
            ShowMessage("ERROR: Project file selected may be broken. (No structfile)", EMsgType::Error);
            return false;
        }
        m_sFileStructRel = kProjStructFile;
    }
    const std::string sWorkDir = root->GetAttribute("workdir");
    // Both names must be single safe components; an empty workdir is allowed.
    for (const std::string& name : {m_sFileStructRel, sWorkDir}) {
        if (!name.empty() && !IsSafePathComponent(name)) {
            ShowMessage(RefusedNameMessage(name, sFileProj), EMsgType::Error);
            return false;
        }
    }
    // When present, "workdir" is a name in the project folder (empty means none); when absent, the
    // project folder itself may be the working folder.
    if (root->HasAttribute("workdir")) m_sDirWork = sWorkDir.empty() ? std::string() : GetAbsPathWorkDir(sWorkDir);
    else if (IsProjWorkDir(sProjDir)) m_sDirWork = sProjDir;
    m_sDesc = root->GetAttribute("desc");
    m_sSolver = root->GetAttribute("solver");
    // A counter that went wrong would hand out the names of existing folders.
    const std::string& count = root->GetAttribute("cntworkdir");
    // A missing attribute counts as 0; text that is present must parse, e.g. "-1" or "abc" refuses
    // the file.
    const std::optional<long long> value = root->HasAttribute("cntworkdir") ? ParseInt(count) : 0LL;
    if (!value || *value < 0 || *value > std::numeric_limits<int32_t>::max()) {
        ShowMessage("ERROR: Project file selected may be broken. (cntworkdir " + count + ")", EMsgType::Error);
        return false;
    }
    m_iCntWorkDir = static_cast<int32_t>(*value);
    return true;
}

std::string TProj::ToXML() const
{
    TZVXMLDocument document;
    document.SetIndentUnit("\t");
    TZVXMLNode& root = document.AddChild(kDocumentElement);
    root.SetAttribute("zvver", ZELVANE_VERSION);
    root.SetAttribute("structfile", m_sFileStructRel);
    // Only the last component is written; LoadParsed rebuilds the full path from the project
    // folder.
    root.SetAttribute("workdir", LastPathComponent(m_sDirWork));
    root.SetAttribute("desc", m_sDesc);
    root.SetAttribute("solver", m_sSolver);
    root.SetAttribute("cntworkdir", static_cast<int>(m_iCntWorkDir));
    // The tree is written under the top element; job settings follow it in vector order.
    m_RootNode->RestoreXML(root);
    for (size_t i = 0; i < m_JobNames.size(); ++i) SaveJobSetting(root, m_JobNames[i], m_JobSettings[i]);
    return document.GetXML();
}

bool TProj::WriteFile(const std::string& sFileProj) const
{
    if (WriteFileAtomically(sFileProj, ToXML())) return true;
    ShowMessage("ERROR: Failed to save file: " + sFileProj, EMsgType::Error);
    return false;
}

bool TProj::SaveFileAs(const std::string& sFileProj)
{
    // A project just set up by Init has no file, so it cannot be saved without a path.
    if (sFileProj.empty()) {
        ShowMessage("ERROR: The project has no file to save to.", EMsgType::Error);
        return false;
    }
    // The folder is made before the lock is taken and the file is written.
    if (!CreateDirWithRetries(ProjFileToProjDir(sFileProj))) {
        ShowMessage("ERROR: Failed to create folder: " + ProjFileToProjDir(sFileProj), EMsgType::Error);
        return false;
    }
    // Waits up to kLockTimeout for other writers.
    const std::optional<TProjLock> lock = TProjLock::Take(sFileProj, kLockTimeout);
    if (!lock) {
        ShowMessage("ERROR: The project file is in use by another program: " + sFileProj, EMsgType::Error);
        return false;
    }
    return SaveFileUnderLock(*lock);
}

bool TProj::SaveFile() { return SaveFileAs(m_sFileProj); }

bool TProj::SaveFileUnderLock(const TProjLock& lock)
{
    if (!WriteFile(lock.FileProj())) return false;
    // The path is recorded only after a successful write, so SaveFileAs switches to a new file
    // only on success.
    m_sFileProj = lock.FileProj();
    return true;
}

// Silent: it runs every second, and a half-copied or damaged file is
// reported when the project is opened, not on every tick.
EProjReload TProj::ReloadFile()
{
    // A missing file counts as Failed, and the tree is kept.
    if (!CheckProjFileExists(m_sFileProj)) return EProjReload::Failed;
    // A shared lock that does not wait: when a writer holds it, this tick is skipped.
    const std::optional<TProjLock> lock = TProjLock::TryTake(m_sFileProj, TProjLock::EMode::Shared);
    if (!lock) return EProjReload::Skipped;
    std::string error;
    std::optional<RParsedProj> parsed = ParseFile(m_sFileProj, error);
    // The same version test as LoadParsed; the error text is dropped.
    if (!parsed || parsed->document.DocumentElement()->GetAttribute("zvver").empty()) return EProjReload::Failed;
    std::unique_ptr<TWorkDirNode> tree = TakeTree(*parsed, m_sFileProj, error);
    if (!tree) return EProjReload::Failed;
    // A deep comparison; when nothing differs, node pointers held by callers stay valid.
    if (tree->IsSameNode(*m_RootNode)) return EProjReload::Unchanged;
    // Only the tree is replaced; job settings and the other project fields stay as they are.
    m_RootNode = std::move(tree);
    // The index still points into the freed tree, so it must be cleared before the lookup below.
    InvalidateIndex();
    if (!m_sDirWork.empty() && !GetWorkDirNode(m_sDirWork)) m_sDirWork.clear();
    return EProjReload::Changed;
}
