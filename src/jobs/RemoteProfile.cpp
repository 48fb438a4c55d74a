#include "jobs/RemoteProfile.h"
#include "model/NumberText.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string FolderOf(std::string value, const RJobAliases& aliases)
{
    if (value.rfind("~/", 0) == 0) value.erase(0, 2);
    const std::optional<std::string> replaced = ReplaceAlias(value, aliases);
    if (!replaced) return {};
    std::string folder = *replaced;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

int ToInt(const std::string& text, int fallback)
{
    int value = 0;
    const std::string_view t = TrimBlanks(text);
    try {
        size_t used = 0;
        value = std::stoi(std::string(t), &used);
        if (used != t.size()) return fallback;
    } catch (...) {
        return fallback;
    }
    return value;
}

} // namespace

std::string TRemoteProfile::DefaultRemoteDir(bool attachPrefix)
{
    return std::string(attachPrefix ? "zv_" : "") + "%ZV_USER_ID%/%ZV_SOLVER%/%ZV_PREFIX%/";
}

std::string TRemoteProfile::DefaultRemoteDirProj(bool attachPrefix)
{
    return std::string(attachPrefix ? "zv_" : "") + "%ZV_USER_ID%";
}

std::string TRemoteProfile::GetStr() const
{
    std::ostringstream s;
    s << "Name    :" << sName << "\nHostname:" << sHostname << "\nLoginID :" << sLoginID << "\nSolver  :" << sSolver
      << "\nScript  :" << sScript << "\nOption  :" << sOption << "\nQueue   :" << sQueue << "\nSSHport :" << sSSHPort
      << "\nTimeout :" << sTimeout << "\nKey     :" << sKey << "\nRemoteDir    :" << sRemoteDir
      << "\nRemoteDirProj:" << sRemoteDirProj << "\nSubmitPath :" << sSubmitPath << "\nZVPath     :" << sZVPath
      << "\nRemoteHost :" << sRemoteHost << "\nRemotePort :" << sRemotePort << "\nLocalPort  :" << sLocalPort
      << "\nPortForward:" << (PortForward ? "True" : "False") << "\n";
    return s.str();
}

bool TRemoteProfile::MatchSSH(const TRemoteProfile& other) const
{
    return sHostname == other.sHostname && sLoginID == other.sLoginID && sSSHPort == other.sSSHPort &&
           PortForward == other.PortForward &&
           (!PortForward || (sRemoteHost == other.sRemoteHost && sRemotePort == other.sRemotePort &&
                             sLocalPort == other.sLocalPort));
}

std::string TRemoteProfile::IsValid() const
{
    for (const char* placeholder : {"User name", "uxxx0000", "uler0000"})
        if (sLoginID == placeholder)
            return "Enter proper host name, user name and password at [Profile]-[Edit Profile].";
    if (TrimBlanks(sHostname).empty() || TrimBlanks(sLoginID).empty())
        return "Enter proper host name, user name and password at [Profile]-[Edit Profile].";
    if (sPasswd.find(' ') != std::string::npos)
        return "Passwd includes one or more space character(s). This password is not currently supported.";
    if (!sKey.empty()) {
        std::string ext = fs::path(sKey).extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".ppk") return "Putty type private keys is not supported. Specify an OpenSSH type private key.";
        std::error_code ec;
        if (!fs::is_regular_file(sKey, ec)) return "Private key file was not found..";
    }
    const int port = ToInt(sSSHPort, -1);
    if (port < 1 || port > 65535) return "ERROR: Invalid SSH port (" + sSSHPort + ")";
    if (ToInt(sTimeout, -1) < 1) return "ERROR: Invalid time-out (" + sTimeout + ")";
    if (PortForward) {
        if (TrimBlanks(sRemoteHost).empty()) return "ERROR: Port forwarding needs the remote host behind the gateway.";
        const int remotePort = ToInt(sRemotePort, -1);
        if (remotePort < 1 || remotePort > 65535) return "ERROR: Invalid remote port (" + sRemotePort + ")";
    }
    if (RequiresRemoteDir(sSolver) && TrimBlanks(sRemoteDir).empty())
        return "Remote Directory is required for " + sSolver + ". Enter Remote Directory.";
    return {};
}

std::vector<std::string> TRemoteProfile::GetWarnings() const
{
    std::vector<std::string> warnings;
    for (const char* old : {"$0", "$1", "$2", "$np", "$id"})
        if (sOption.find(old) != std::string::npos) {
            warnings.push_back("Warning: $0, $1, $2, $np, and $id are no longer available in Options. Use "
                               "%ZV_INPUT%, %ZV_PREFIX%, %ZV_EXT%, %ZV_NUM_PROC%, and %ZV_USER% instead.");
            break;
        }
    if (!sKey.empty()) {
        const std::string key = IsValidSSHKey(sKey);
        if (!key.empty()) warnings.push_back(key);
    }
    return warnings;
}

bool TRemoteProfile::IsDefaultSetting() const
{
    TRemoteProfile fresh;
    fresh.sName = sName;
    return *this == fresh;
}

EJobType TRemoteProfile::GetQueue() const { return JobTypeFromText(sQueue); }

ERemoteSolver TRemoteProfile::GetSolver() const { return SolverFromKey(sSolver); }

int TRemoteProfile::GetPort() const { return ToInt(sSSHPort, 22); }

int TRemoteProfile::GetRemotePort() const { return ToInt(sRemotePort, 22); }

int TRemoteProfile::GetTimeoutMS() const { return ToInt(sTimeout, 15) * 1000; }

std::string TRemoteProfile::GetRemoteWorkDirFile(const RJobAliases& aliases) const
{
    return FolderOf(sRemoteDir, aliases);
}

std::string TRemoteProfile::GetRemoteRootDirProj(const RJobAliases& aliases) const
{
    return FolderOf(sRemoteDirProj, aliases);
}

std::string TRemoteProfile::GetRemoteWorkDirProj(const RJobAliases& aliases) const
{
    const std::string root = GetRemoteRootDirProj(aliases);
    if (root.empty()) return {};
    return FolderOf(root + "%ZV_PROJ%/%ZV_PROJ_WORKDIR%/", aliases);
}

std::string TRemoteProfile::GetParam2nd(const RJobAliases& aliases) const
{
    return ReplaceAlias(sOption, aliases).value_or(std::string());
}

bool RequiresRemoteDir(const std::string& solver) { return solver == "qe_phonopy" || solver == "namd_fer"; }

std::string IsValidSSHKey(const std::string& keyFile)
{
    std::ifstream in(keyFile);
    std::string first;
    std::getline(in, first);
    // The private-key formats libssh2 (with OpenSSL) reads.
    for (const char* header : {"-----BEGIN OPENSSH PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----",
                               "-----BEGIN EC PRIVATE KEY-----", "-----BEGIN DSA PRIVATE KEY-----",
                               "-----BEGIN PRIVATE KEY-----", "-----BEGIN ENCRYPTED PRIVATE KEY-----"})
        if (TrimBlanks(first) == header) return {};
    return "WARNING: " + keyFile + " is not a private key file this program can read (OpenSSH or PEM format).";
}
