/*
 * Wraps one SSH connection described by a remote profile. Each operation first calls SCP_Init,
 * which reuses a live client or connects anew, optionally through a gateway tunnel, so callers
 * never connect explicitly. Failures pass through Fail, which stores the message and whether
 * trying again could help. Command helpers run their commands in a folder through CmdOnDir.
 * Transfers check local paths before and after they move data, and a host-key prompt lets the user
 * accept an unknown server.
 */
#include "jobs/RemoteSession.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TRemoteSession::TRemoteSession(TRemoteProfile profile, std::string knownHostsFile)
    : m_profile(std::move(profile)), m_knownHostsFile(std::move(knownHostsFile))
{
}

TRemoteSession::~TRemoteSession() { Disconnect(); }

// Always returns false, so callers can write "return step || Fail(...)".
bool TRemoteSession::Fail(const std::string& message, bool permanent)
{
    m_lastError = message;
    m_permanent = permanent;
    return false;
}

bool TRemoteSession::SCP_Init()
{
    // A client whose session still answers is reused; otherwise both client and gateway are
    // dropped before reconnecting.
    if (m_client && m_client->CheckSession()) return true;
    Disconnect();
    // A profile problem is permanent because reconnecting cannot change it.
    if (const std::string problem = m_profile.IsValid(); !problem.empty()) return Fail(problem, true);
    RSSHOptions options;
    options.m_host = m_profile.sHostname;
    options.m_port = m_profile.GetPort();
    options.m_user = m_profile.sLoginID;
    options.m_password = m_profile.sPasswd;
    options.m_keyFile = m_profile.sKey;
    options.m_timeoutMs = m_profile.GetTimeoutMS();
    options.m_knownHostsFile = m_knownHostsFile;
    // With forwarding on, the tunnel rewrites the options so the client connects through the
    // gateway.
    if (m_profile.PortForward && !OpenTunnel(options)) return false;
    auto client = std::make_unique<TSSH2Client>(options);
    client->SetHostKeyDecision(m_decision);
    if (!client->Connect()) {
        // The gateway is dropped with the failed client, so the next attempt builds a fresh
        // tunnel.
        m_gateway.reset();
        return Fail(client->GetLastSSHError(), client->LastErrorIsPermanent());
    }
    m_client = std::move(client);
    return true;
}

bool TRemoteSession::OpenTunnel(RSSHOptions& target)
{
    auto gateway = std::make_unique<TSSH2Client>(target);
    gateway->SetHostKeyDecision(m_decision);
    if (!gateway->Connect()) return Fail(gateway->GetLastSSHError(), gateway->LastErrorIsPermanent());
    // A socket pair, unlike a listening local port, cannot be reached by other users of this machine.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return Fail("Cannot create a tunnel (" + std::string(std::strerror(errno)) + ")");
    // The gateway forwards the profile's remote host and port over ends[0]; the target client gets
    // ends[1].
    if (!gateway->DirectTCPIP(m_profile.sRemoteHost, m_profile.GetRemotePort(), ends[0])) {
        close(ends[1]);
        return Fail(gateway->GetLastSSHError());
    }
    // The client that follows names the host behind the gateway and talks over the socket instead
    // of opening its own connection.
    target.m_host = m_profile.sRemoteHost;
    target.m_port = m_profile.GetRemotePort();
    target.m_socket = ends[1];
    m_gateway = std::move(gateway);
    return true;
}

void TRemoteSession::Disconnect()
{
    // The client is released before the gateway whose tunnel it may run over.
    m_client.reset();
    m_gateway.reset();
}

void TRemoteSession::Cancel()
{
    if (m_client) m_client->Cancel();
}

std::optional<std::string> TRemoteSession::SCP_Exec(const std::string& cmd, int* exitStatus)
{
    if (!SCP_Init()) return std::nullopt;
    std::optional<std::string> out = m_client->Exec(cmd, exitStatus);
    // A failed command records the client's SSH error for GetLastError.
    if (!out) Fail(m_client->GetLastSSHError());
    return out;
}

std::optional<std::string> TRemoteSession::ExecCommandOnDir(const std::string& cmd, const std::string& dir,
                                                            ERedirect redirect, int* exitStatus)
{
    return SCP_Exec(CmdOnDir(cmd, dir, redirect, m_profile.GetQueue()), exitStatus);
}

bool TRemoteSession::FileExistsRemote(const std::string& path)
{
    const std::optional<std::string> out = ExecCommandOnDir(FileExistsCommand(path, false), ".", ERedirect::Merge);
    return out && TrimBlanks(*out) == "1";
}

bool TRemoteSession::DirectoryExistsOnRootDir(const std::string& path)
{
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::optional<std::string> out = ExecCommandOnDir(FileExistsCommand(dir, true), ".", ERedirect::Merge);
    return out && TrimBlanks(*out) == "1";
}

bool TRemoteSession::MakeDir(const std::string& dir)
{
    int status = -1;
    const std::optional<std::string> out = ExecCommandOnDir(MakeDirCommand(dir), ".", ERedirect::None, &status);
    if (!out) return false;
    // A non-zero exit status fails with the command's trimmed output as the message.
    return status == 0 || Fail("WARNING: Failed to create remote working folder. " + std::string(TrimBlanks(*out)));
}

bool TRemoteSession::SCP_Send(const std::string& local, const std::string& remote, const TTransferProgress& progress)
{
    std::error_code ec;
    // A missing local file is permanent, since retrying cannot create it.
    if (!fs::is_regular_file(local, ec)) return Fail("File was not found on local machine (" + local + ")", true);
    std::string target = remote;
    if (!target.empty() && (target.back() == '/' || target.back() == '\\'))
        target += fs::path(local).filename().string();
    if (!SCP_Init()) return false;
    return m_client->Put(local, target, progress) || Fail(m_client->GetLastSSHError());
}

bool TRemoteSession::SCP_Recv(const std::string& remote, const std::string& local, const TTransferProgress& progress)
{
    fs::path target(local);
    std::error_code ec;
    // An existing local folder or a trailing "/" means the file keeps its remote name inside that
    // folder.
    if (fs::is_directory(target, ec) || local.ends_with('/')) target /= fs::path(remote).filename();
    if (!target.parent_path().empty() && !fs::is_directory(target.parent_path(), ec)) {
        // Another program may be creating it too.
        for (int i = 0; i < 10 && !fs::is_directory(target.parent_path(), ec); ++i) {
            fs::create_directories(target.parent_path(), ec);
            // Up to 10 attempts, 100 ms apart, to create the parent folder before receiving.
            if (ec) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!SCP_Init()) return false;
    if (!m_client->Get(remote, target.string(), progress)) return Fail(m_client->GetLastSSHError());
    // A transfer that reported success still fails when no local file exists afterwards.
    return fs::exists(target, ec) || Fail("File after receiving was not found on local machine (" + target.string() + ")");
}

bool TRemoteSession::SCP_MGet(const std::string& remoteDir, const std::string& localDir,
                              const std::vector<std::string>& patterns, const TTransferProgress& progress)
{
    std::error_code ec;
    fs::create_directories(localDir, ec);
    if (!SCP_Init()) return false;
    // When GetMatching gives no answer, the matching files are listed by a remote command and
    // fetched with GetMany.
    if (const std::optional<bool> done = m_client->GetMatching(remoteDir, patterns, localDir, progress))
        return *done || Fail(m_client->GetLastSSHError());
    return m_client->GetMany(MGetSourceCommand(remoteDir, patterns), localDir, progress) ||
           Fail(m_client->GetLastSSHError());
}

bool AskTrustHostKey(const RHostKeyQuery& query)
{
    // Only an explicit Yes trusts the key; No is the default answer.
    return TMessage::Show("The authenticity of host " + query.m_host + " can't be established.\n" + query.m_keyType +
                           " key fingerprint is " + query.m_fingerprint +
                           ".\nAre you sure you want to continue connecting?",
                       EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) == EMsgResult::Yes;
}
