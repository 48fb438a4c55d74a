#pragma once
#include "jobs/JobScript.h"

#include <map>
#include <string>
#include <vector>

// One remote server: where it is, who logs in and how, its queue system,
// the solver it runs and the folders jobs go to. All fields are text, as the
// profile file keeps them.
class TRemoteProfile {
public:
    std::string sName;
    std::string sHostname;
    std::string sLoginID;
    // Never written in clear text; empty when the key or the keyring holds it.
    std::string sPasswd;
    std::string sSolver = "gamess";
    std::string sScript;
    std::string sOption;
    std::string sQueue = "PBS";
    std::string sSSHPort = "22";
    std::string sTimeout = "15";
    std::string sKey;
    std::string sRemoteDir = DefaultRemoteDir(true);
    std::string sRemoteDirProj = DefaultRemoteDirProj(true);
    std::string sSubmitPath;
    std::string sZVPath = "C:\\zelvan11";
    std::string sRemoteHost;
    std::string sRemotePort = "22";
    std::string sLocalPort = "2222";
    std::map<std::string, std::string> sScriptDict; // solver -> template script
    bool PortForward = false;
    // The password is kept in the desktop keyring, not in the profile file.
    bool bPasswdInKeyring = false;

    // The folder defaults, with or without the "zv_" prefix.
    static std::string DefaultRemoteDir(bool attachPrefix);
    static std::string DefaultRemoteDirProj(bool attachPrefix);

    bool operator==(const TRemoteProfile&) const = default;

    // Every field but the password, one "Label: value" per line.
    std::string GetStr() const;
    // Same host, login, port and forwarding: one SSH session serves both.
    bool MatchSSH(const TRemoteProfile& other) const;
    // Empty when the profile can be used, else the first problem's message.
    std::string IsValid() const;
    // Warnings that do not stop a job (old option variables, key format); empty when none.
    std::vector<std::string> GetWarnings() const;
    bool IsDefaultSetting() const;

    EJobType GetQueue() const;
    ERemoteSolver GetSolver() const;
    int GetPort() const;
    // The SSH port of the host behind the gateway.
    int GetRemotePort() const;
    int GetTimeoutMS() const;

    // Folders on the server, relative to the login folder unless absolute:
    // a leading "~/" dropped, aliases replaced, a trailing "/" added. Empty
    // after the alias message when an alias cannot be replaced.
    std::string GetRemoteWorkDirFile(const RJobAliases& aliases) const;
    std::string GetRemoteRootDirProj(const RJobAliases& aliases) const;
    // Root + project name + working folder: the same name as on this machine.
    std::string GetRemoteWorkDirProj(const RJobAliases& aliases) const;
    // Queue options with the aliases replaced.
    std::string GetParam2nd(const RJobAliases& aliases) const;
};

// Solvers whose jobs need sRemoteDir.
bool RequiresRemoteDir(const std::string& solver);
// Empty when libssh2 can read the key file; else a warning naming the file.
std::string IsValidSSHKey(const std::string& keyFile);
