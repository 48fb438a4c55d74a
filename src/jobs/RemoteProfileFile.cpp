#include "jobs/RemoteProfileFile.h"
#include "jobs/Env.h"
#include "jobs/IniFile.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPasswordInKeyring = "K";
constexpr char kScrambled = 'S';
constexpr std::string_view kScrambleWord = "zV1ane#8";

std::string Section(size_t i) { return "Profile" + std::to_string(i + 1); }

std::string JoinScripts(const std::map<std::string, std::string>& scripts)
{
    std::string text;
    for (const auto& [solver, script] : scripts) text += (text.empty() ? "" : ";") + solver + ":" + script;
    return text;
}

std::map<std::string, std::string> SplitScripts(const std::string& text)
{
    std::map<std::string, std::string> scripts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string pair = text.substr(start, end - start);
        if (const size_t colon = pair.find(':'); colon != std::string::npos && colon > 0)
            scripts[pair.substr(0, colon)] = MapOldScriptName(pair.substr(colon + 1));
        start = end + 1;
    }
    return scripts;
}

TRemoteProfile ReadProfile(const TIniFile& ini, const std::string& s)
{
    const TRemoteProfile d;
    TRemoteProfile p;
    p.sName = ini.ReadString(s, "Name", d.sName);
    p.sHostname = ini.ReadString(s, "Hostname", d.sHostname);
    p.sLoginID = ini.ReadString(s, "Login ID", d.sLoginID);
    const std::string stored = ini.ReadString(s, "Password", "");
    p.bPasswdInKeyring = stored == kPasswordInKeyring;
    if (!p.bPasswdInKeyring) p.sPasswd = UnscramblePassword(stored).value_or(std::string());
    p.sSolver = ini.ReadString(s, "Solver", d.sSolver);
    p.sScript = MapOldScriptName(ini.ReadString(s, "Script", d.sScript));
    p.sScriptDict = SplitScripts(ini.ReadString(s, "Scripts", ""));
    p.sOption = ini.ReadString(s, "Option", d.sOption);
    p.sQueue = ini.ReadString(s, "Queue", d.sQueue);
    if (!FindJobType(p.sQueue)) p.sQueue = "PBS";
    p.sSSHPort = ini.ReadString(s, "SSH Port", d.sSSHPort);
    p.sTimeout = ini.ReadString(s, "Timeout", d.sTimeout);
    p.sKey = ini.ReadString(s, "Key", d.sKey);
    p.sRemoteDir = ini.ReadString(s, "Remote Directory", d.sRemoteDir);
    p.sRemoteDirProj = ini.ReadString(s, "Remote Directory for Project", d.sRemoteDirProj);
    p.sSubmitPath = ini.ReadString(s, "Submit Path", d.sSubmitPath);
    p.sZVPath = ini.ReadString(s, "ZV Path", d.sZVPath);
    p.sRemoteHost = ini.ReadString(s, "Remote Host", d.sRemoteHost);
    p.sRemotePort = ini.ReadString(s, "Remote Port", d.sRemotePort);
    p.sLocalPort = ini.ReadString(s, "Local Port", d.sLocalPort);
    p.PortForward = ini.ReadBool(s, "Port Forward", d.PortForward);
    return p;
}

void WriteProfile(TIniFile& ini, const std::string& s, const TRemoteProfile& p)
{
    ini.WriteString(s, "Name", p.sName);
    ini.WriteString(s, "Hostname", p.sHostname);
    ini.WriteString(s, "Login ID", p.sLoginID);
    ini.WriteString(s, "Password", p.bPasswdInKeyring ? kPasswordInKeyring : ScramblePassword(p.sPasswd));
    ini.WriteString(s, "Solver", p.sSolver);
    ini.WriteString(s, "Script", p.sScript);
    ini.WriteString(s, "Scripts", JoinScripts(p.sScriptDict));
    ini.WriteString(s, "Option", p.sOption);
    ini.WriteString(s, "Queue", p.sQueue);
    ini.WriteString(s, "SSH Port", p.sSSHPort);
    ini.WriteString(s, "Timeout", p.sTimeout);
    ini.WriteString(s, "Key", p.sKey);
    ini.WriteString(s, "Remote Directory", p.sRemoteDir);
    ini.WriteString(s, "Remote Directory for Project", p.sRemoteDirProj);
    ini.WriteString(s, "Submit Path", p.sSubmitPath);
    ini.WriteString(s, "ZV Path", p.sZVPath);
    ini.WriteString(s, "Remote Host", p.sRemoteHost);
    ini.WriteString(s, "Remote Port", p.sRemotePort);
    ini.WriteString(s, "Local Port", p.sLocalPort);
    ini.WriteBool(s, "Port Forward", p.PortForward);
}

// The byte i of the scrambled text: keyed by the word and by its position.
unsigned char ScrambleByte(unsigned char c, size_t i)
{
    return static_cast<unsigned char>(c ^ static_cast<unsigned char>(kScrambleWord[i % kScrambleWord.size()]) ^
                                      static_cast<unsigned char>(i * 31 + 7));
}

} // namespace

bool IsRemoteProfileIniFile(const std::string& path)
{
    TIniFile ini;
    return ini.Load(path) && ini.SectionExists("Profile1");
}

std::vector<TRemoteProfile> ParseProfiles(const std::string& text)
{
    const TIniFile ini = TIniFile::Parse(text);
    std::vector<TRemoteProfile> profiles;
    for (size_t i = 0; ini.SectionExists(Section(i)); ++i) profiles.push_back(ReadProfile(ini, Section(i)));
    return profiles;
}

std::optional<std::vector<TRemoteProfile>> ReadProfiles(const std::string& path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        ShowMessage("ERROR: Cannot read " + path, EMsgType::Error);
        return std::nullopt;
    }
    if (!TIniFile::Parse(text).SectionExists("Profile1")) {
        ShowMessage("ERROR: " + path + " is not a server profile file ([Profile1] is missing).", EMsgType::Error);
        return std::nullopt;
    }
    return ParseProfiles(text);
}

bool SaveProfiles(const std::vector<TRemoteProfile>& profiles, const std::string& path)
{
    TIniFile ini;
    for (size_t i = 0; i < profiles.size(); ++i) WriteProfile(ini, Section(i), profiles[i]);
    if (ini.Save(path)) {
        std::error_code ec;
        // It may hold scrambled passwords: the owner's only.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        return true;
    }
    ShowMessage("ERROR: Failed to save " + path, EMsgType::Error);
    return false;
}

std::string MapOldScriptName(const std::string& script)
{
    static const std::pair<const char*, const char*> kOld[] = {
        {"g09x", "g09.x.txt"}, {"~/g09.sh", "g09.sh.txt"}, {"~/g03.sh", "g03.sh.txt"}, {"~/gamess.sh", "gamess.sh.txt"}};
    for (const auto& [old, now] : kOld)
        if (script == old) return now;
    return script;
}

std::optional<TRemoteProfile> GetProfileFromName(const std::vector<TRemoteProfile>& profiles, const std::string& sName)
{
    for (const TRemoteProfile& p : profiles)
        if (p.sName == sName) return p;
    return std::nullopt;
}

std::optional<std::string> GetServerProfileNameNoOverlap(const std::vector<TRemoteProfile>& profiles,
                                                         const std::string& sName)
{
    const auto taken = [&](const std::string& name) { return GetProfileFromName(profiles, name).has_value(); };
    std::string name = sName;
    static const std::regex kCounted(R"(^(.*)\(([0-9]{1,9})\)$)");
    for (size_t tries = 0; tries <= profiles.size() + 1; ++tries) {
        if (!taken(name)) return name;
        std::smatch m;
        if (std::regex_match(name, m, kCounted)) name = m[1].str() + "(" + std::to_string(std::stoll(m[2].str()) + 1) + ")";
        else name += " (1)";
    }
    ShowMessage("ERROR: Failed to determine profile name.", EMsgType::Error);
    return std::nullopt;
}

void MoveProfileToTop(std::vector<TRemoteProfile>& profiles, const std::string& sName)
{
    const auto it = std::find_if(profiles.begin(), profiles.end(), [&](const TRemoteProfile& p) { return p.sName == sName; });
    if (it != profiles.end()) std::rotate(profiles.begin(), it, it + 1);
}

std::string GetUserProfileFile()
{
    const std::string file = TEnv::GetUserPrefPath() + kProfileFileName;
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    const std::string shipped = TEnv::GetRemoteJobPath() + kDefaultProfileFileName;
    if (!fs::exists(shipped, ec)) {
        ShowMessage("ERROR: RemoteJob\\default_profile.ini was not found. Install zelvane again.", EMsgType::Error);
        return {};
    }
    fs::create_directories(TEnv::GetUserPrefPath(), ec);
    fs::copy_file(shipped, file, fs::copy_options::skip_existing, ec);
    if (ec) {
        ShowMessage("ERROR: Cannot copy " + shipped + " to " + file + " (" + ec.message() + ")", EMsgType::Error);
        return {};
    }
    return file;
}

std::optional<std::vector<TRemoteProfile>> ReadUserProfiles()
{
    const std::string file = GetUserProfileFile();
    if (file.empty()) return std::nullopt;
    return ReadProfiles(file);
}

std::string ScramblePassword(const std::string& password)
{
    if (password.empty()) return {};
    static const char* kHex = "0123456789abcdef";
    std::string text(1, kScrambled);
    for (size_t i = 0; i < password.size(); ++i) {
        const unsigned char b = ScrambleByte(static_cast<unsigned char>(password[i]), i);
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::optional<std::string> UnscramblePassword(const std::string& stored)
{
    if (stored.empty()) return std::string();
    if (stored[0] != kScrambled || stored.size() % 2 != 1) return std::nullopt;
    std::string password;
    for (size_t i = 1; i + 1 < stored.size(); i += 2) {
        const auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = nibble(stored[i]), lo = nibble(stored[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        password += static_cast<char>(ScrambleByte(static_cast<unsigned char>(hi * 16 + lo), password.size()));
    }
    return password;
}
