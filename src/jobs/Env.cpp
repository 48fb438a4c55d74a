#include "jobs/Env.h"
#include "model/Connect.h"
#include "model/DebugLog.h"
#include "model/Language.h"
#include "model/Message.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct EnvState {
    TSettingsFile settings;
    bool hideAll = false;
    bool silent = false;
    bool anotherInstance = false;
    int lockFd = -1;
    std::string tmpPath;
    std::string stackPath;
    int stackNumber = -1;
};

EnvState& State()
{
    static EnvState state;
    return state;
}

// Bond perception sits below the settings and reads them through this source.
[[maybe_unused]] const bool kConnectSettingsInstalled = [] {
    RConnectOptions::SetSettingsSource([] {
        const REditSettings& edit = State().settings.Values().m_edit;
        return RConnectOptions::Create(edit.m_bondFactor, edit.m_bondExceptions);
    });
    return true;
}();

constexpr std::array<const char*, TEnv::kWarningCount> kWarnings{
    "You can change or disable the annotation at [View]-[Label/Charge] menu.",
    "Some processes do not work as expected when file or folder name contains blank space.",
    "Some processes do not work as expected when Zelvane's installation path contains blank space.",
    "Some processes do not work as expected when file or folder name contains other than alphanumeric, "
    "underscore, hyphen and period.",
    "Some processes do not work as expected when file name starts with a hyphen.",
    "Some processes do not work as expected when Zelvane's installation path has multi-byte charactors.",
    "Use G09 Rev. C.01. or later for RESP charge calculation.",
    "Since the animation is being displayed, the current frame will be exported.",
    "Locate the project file and the corresponding working folders at the same place.",
    "[Solid]-[Slab Builder] is preperable to create slab model.",
    "zvffa file and zvffadata directory must be located at the same directory.",
    "zvprc file and zvprcdata directory must be located at the same directory.",
    "Recommend to install DiduroRA and use pymatgen to read CIF.",
    "The last used settings for the current project will be imported.",
    "There is no warranty on debug mode.",
    "Check \"Opt Flags\" in Coordinates Area to verify optimization flags.",
    "Remote job settings are strongly environmentally dependent. Consumption of remote server resources is at "
    "your own risk.",
    "Molecular Representation will be changed to Wire Model. If you want to revert, go to [View]-[Molecular "
    "Representation].",
    "When changing [atoms], make sure that the sigma and epsilon parameters for each atom types are the same for "
    "all molecules in the system.",
};

std::string EnvVar(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WithSlash(const fs::path& p)
{
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

fs::path XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const std::string xdg = EnvVar(variable);
    if (!xdg.empty()) return fs::path(xdg) / "zelvane";
    return fs::path(EnvVar("HOME")) / fallbackUnderHome / "zelvane";
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

bool MakePrivateFolder(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        ShowMessage("ERROR: Cannot create the folder " + folder, EMsgType::Error);
        return false;
    }
    return true;
}

// Japanese when the locale that decides the language of messages is.
bool UserLocaleIsJapanese()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = EnvVar(variable);
        if (!value.empty()) return TEnv::IsJapaneseLocale(value);
    }
    return false;
}

} // namespace

// ---- folders ----

std::string TEnv::GetZVSystemPath() { return WithSlash(ExecutableFolder().parent_path() / "share" / "zelvane"); }
std::string TEnv::GetBinPath() { return GetZVSystemPath() + "bin/"; }
std::string TEnv::GetRemoteJobPath() { return GetZVSystemPath() + "RemoteJob/"; }
std::string TEnv::GetZVXPath() { return GetZVSystemPath(); }
std::string TEnv::GetZVSystemZVYPath() { return GetZVSystemPath() + "zvy/"; }
std::string TEnv::GetManualPath() { return GetZVSystemPath() + "manual/"; }
std::string TEnv::GetSamplePath() { return GetZVSystemPath() + "samples/"; }
std::string TEnv::GetFermiSurferPath() { return GetZVSystemPath() + "FermiSurfer/"; }
std::string TEnv::GetPolymerPath() { return GetZVSystemPath() + "Polymer/"; }
std::string TEnv::GetJMexePath() { return (ExecutableFolder() / "zelvane-jm").string(); }

std::string TEnv::GetUserPrefPath()
{
    const std::string home = EnvVar("ZELVANE_HOME");
    return WithSlash(home.empty() ? XdgFolder("XDG_CONFIG_HOME", ".config") : fs::path(home) / "UserPref");
}

std::string TEnv::GetUserDataPath()
{
    const std::string home = EnvVar("ZELVANE_HOME");
    return WithSlash(home.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : fs::path(home) / "UserData");
}

std::string TEnv::GetUserZVYPath() { return GetUserDataPath() + "zvy/"; }

// The job manager's queue is written by the user, so it lives with the user's data.
std::string TEnv::GetJMQueuePath() { return GetUserDataPath() + "JMQueue/"; }

std::string TEnv::GetRuntimePath()
{
    const std::string home = EnvVar("ZELVANE_HOME");
    if (!home.empty()) return WithSlash(fs::path(home) / "tmp");
    const std::string runtime = EnvVar("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return WithSlash(fs::path(runtime) / "zelvane");
    const std::string tmp = EnvVar("TMPDIR");
    return WithSlash(fs::path(tmp.empty() ? "/tmp" : tmp) / ("zelvane-" + std::to_string(getuid())));
}

std::string TEnv::GetTmpPath() { return State().tmpPath; }

// ---- start-up ----

bool TEnv::Initialize()
{
    for (const std::string& folder : {GetUserPrefPath(), GetUserDataPath(), GetRuntimePath()})
        if (!MakePrivateFolder(folder)) return false;
    fs::permissions(GetRuntimePath(), fs::perms::owner_all, fs::perm_options::replace);

    // Every instance holds a shared lock for its lifetime; whoever can take
    // it exclusively is alone. Locks die with their process, so a crash
    // never leaves a stale "another instance" behind.
    EnvState& s = State();
    if (s.lockFd < 0) {
        s.lockFd = open((GetRuntimePath() + "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (s.lockFd < 0) {
            ShowMessage("ERROR: Cannot create " + GetRuntimePath() + "instance.lock", EMsgType::Error);
            return false;
        }
        s.anotherInstance = flock(s.lockFd, LOCK_EX | LOCK_NB) != 0;
    }
    if (!InitializeTmpDir() || !InitializeStackDir()) return false;
    if (s.lockFd >= 0) flock(s.lockFd, LOCK_SH); // from now on others may start beside us
    return true;
}

bool TEnv::IsAnotherInstanceRunning() { return State().anotherInstance; }

namespace {

// Removes stale "<prefix>*" folders when no other instance runs, then creates
// the first free "<prefix><n>" for n in first..last (the last one when all
// exist). mkdir is atomic: two instances starting together never share a
// folder. Returns the folder with a trailing slash, empty when it cannot be made.
std::string CreateInstanceFolder(const std::string& prefix, int first, int last, int& number)
{
    const fs::path runtime = TEnv::GetRuntimePath();
    std::error_code ec;
    if (!State().anotherInstance) {
        for (const auto& entry : fs::directory_iterator(runtime, ec))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(entry.path(), ec);
    }
    number = -1;
    for (int n = first; n <= last && number < 0; ++n)
        if (fs::create_directory(runtime / (prefix + std::to_string(n)), ec)) number = n;
    if (number < 0) number = last;
    const fs::path chosen = runtime / (prefix + std::to_string(number));
    return fs::is_directory(chosen, ec) ? WithSlash(chosen) : std::string();
}

} // namespace

bool TEnv::InitializeTmpDir()
{
    int number = 0;
    State().tmpPath = CreateInstanceFolder("zv_tmp_", 1, 1000, number);
    return !State().tmpPath.empty();
}

bool TEnv::InitializeStackDir()
{
    EnvState& s = State();
    s.stackPath = CreateInstanceFolder("zv_stack_", 0, 1000, s.stackNumber);
    return !s.stackPath.empty();
}

std::string TEnv::GetStackPath() { return State().stackPath; }
int TEnv::GetStackNumber() { return State().stackNumber; }

void TEnv::RemoveInstanceFolders()
{
    std::error_code ec;
    for (const std::string& folder : {State().tmpPath, State().stackPath})
        if (!folder.empty()) fs::remove_all(folder, ec);
}

// ---- settings ----

TSettingsFile& TEnv::Settings() { return State().settings; }

bool TEnv::LoadSettings()
{
    const bool loaded = Settings().Load(GetUserPrefPath() + TSettingsFile::kFileName);
    SetLang(Settings().Values().m_environment.m_language);
    return loaded;
}

bool TEnv::SaveSettings()
{
    if (Settings().Path().empty()) Settings().Load(GetUserPrefPath() + TSettingsFile::kFileName);
    if (Settings().Save()) return true;
    ShowMessage("ERROR: Failed to write " + Settings().Path(), EMsgType::Error);
    return false;
}

// ---- language, time-out ----

bool TEnv::IsJapaneseLocale(const std::string& locale) { return locale.rfind("ja", 0) == 0; }

void TEnv::SetLang(int n)
{
    Settings().Values().m_environment.m_language = n;
    SetLanguage(IsLangJP() ? ELanguage::Japanese : ELanguage::English);
}

int TEnv::GetLang() { return Settings().Values().m_environment.m_language; }

bool TEnv::IsLangJP()
{
    switch (GetLang()) {
    case 1: return true;
    case 2: return false;
    default: return UserLocaleIsJapanese();
    }
}

int TEnv::GetTimeoutMS() { return Settings().Values().m_environment.m_timeoutSeconds * 1000; }

// ---- warnings ----

std::string TEnv::GetMsg(int id)
{
    if (id < 0 || id >= kWarningCount) return {};
    return Tr(kWarnings[static_cast<size_t>(id)]);
}

bool TEnv::GetFlagHideMsg(int id)
{
    return id >= 0 && id < kWarningCount && Settings().Values().m_environment.m_hideMessage[static_cast<size_t>(id)];
}

void TEnv::SetFlagHideMsg(int id, bool b)
{
    if (id >= 0 && id < kWarningCount) Settings().Values().m_environment.m_hideMessage[static_cast<size_t>(id)] = b;
}

void TEnv::SetHideAllWarnings(bool b) { State().hideAll = b; }

void TEnv::ShowMsgIfFlagFalse(int id)
{
    if (State().hideAll || GetFlagHideMsg(id)) return;
    bool dontShowAgain = false;
    TMessage::ShowOfferingSilence(kWarnings[static_cast<size_t>(id)], EMsgType::Warning, dontShowAgain);
    if (dontShowAgain) SetFlagHideMsg(id, true);
}

bool TEnv::AskContinueIfFlagFalse(int id)
{
    if (State().hideAll || GetFlagHideMsg(id)) return true;
    ShowMsgIfFlagFalse(id);
    return TMessage::Show("Do you want to continue?", EMsgType::Confirmation, EMsgButtons::YesNo,
                          EMsgResult::Yes) == EMsgResult::Yes;
}

// ---- silent runs ----

void TEnv::SetSilentRun(bool b) { State().silent = b; }
bool TEnv::IsSilentRun() { return State().silent; }
void TEnv::WritelnConsole(const std::string& line) { std::cout << line << std::endl; }
