#pragma once
#include "jobs/RemoteCommand.h"
#include "jobs/RemoteProfile.h"
#include "jobs/SSH2Client.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The connection of one profile: connects on first use, stays connected
// between operations and replaces a session that broke. Operations return
// false (or nullopt) with the reason in GetLastError().
// A step of a transfer script: "Transferring... NAME" and its progress.
using TTransferScriptProgress = std::function<void(const std::string& status, long long done, long long total)>;

class TRemoteSession {
public:
    explicit TRemoteSession(TRemoteProfile profile, std::string knownHostsFile = {});
    ~TRemoteSession();

    const TRemoteProfile& Profile() const { return m_profile; }
    // Asked about a server whose key is not known yet; without one such a
    // server is refused.
    void SetHostKeyDecision(THostKeyDecision decision) { m_decision = std::move(decision); }

    bool SCP_Init();
    void Disconnect();
    void Cancel();
    bool Connected() const { return m_client && m_client->Connected(); }
    const std::string& GetLastError() const { return m_lastError; }
    // Trying again cannot help: an invalid profile, a refused host key, a
    // failed login, a missing local file.
    bool LastErrorIsPermanent() const { return m_permanent; }

    std::optional<std::string> SCP_Exec(const std::string& cmd, int* exitStatus = nullptr);
    std::optional<std::string> ExecCommandOnDir(const std::string& cmd, const std::string& dir,
                                                ERedirect redirect = ERedirect::None, int* exitStatus = nullptr);
    bool FileExistsRemote(const std::string& path);
    bool DirectoryExistsOnRootDir(const std::string& path);
    bool MakeDir(const std::string& dir);

    // A remote name ending in "/" receives the local file name.
    bool SCP_Send(const std::string& local, const std::string& remote, const TTransferProgress& progress = {});
    // A local folder receives the remote file name; a missing local folder is created.
    bool SCP_Recv(const std::string& remote, const std::string& local, const TTransferProgress& progress = {});
    // The regular files of remoteDir matching the shell patterns, into localDir.
    bool SCP_MGet(const std::string& remoteDir, const std::string& localDir, const std::vector<std::string>& patterns,
                  const TTransferProgress& progress = {});
    // Runs a transfer script (see TransferScript.h) from the current folder
    // and the login folder; stops at the first failing line.
    bool SCP_SFTP(const std::string& commands, const TTransferScriptProgress& progress = {});

private:
    bool Fail(const std::string& message, bool permanent = false);
    // Connects to the gateway and points target at a tunnel through it to
    // the profile's remote host.
    bool OpenTunnel(RSSHOptions& target);

    TRemoteProfile m_profile;
    std::string m_knownHostsFile;
    THostKeyDecision m_decision;
    // Declared first: the session through its tunnel closes before it.
    std::unique_ptr<TSSH2Client> m_gateway;
    std::unique_ptr<TSSH2Client> m_client;
    std::string m_lastError;
    bool m_permanent = false;
};

// Asks the user through the message routine whether to trust a new host key;
// a silent run answers no.
bool AskTrustHostKey(const RHostKeyQuery& query);
