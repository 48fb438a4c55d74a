#pragma once
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _LIBSSH2_SESSION LIBSSH2_SESSION;
typedef struct _LIBSSH2_CHANNEL LIBSSH2_CHANNEL;
typedef struct _LIBSSH2_SFTP LIBSSH2_SFTP;

// Authentication methods a client may use (bits of RSSHOptions::m_authMask).
enum ESSHAuth : int {
    SSH_AUTH_AUTO = 1,
    SSH_AUTH_PASSWORD = 2,
    SSH_AUTH_PUBLICKEY = 4,
    SSH_AUTH_KEYBOARD = 8,
    SSH_AUTH_AGENT = 16,
};

struct RSSHOptions {
    std::string m_host;
    int m_port = 22;
    std::string m_user;
    std::string m_password;  // also the key file's passphrase
    std::string m_keyFile;
    int m_authMask = SSH_AUTH_PASSWORD | SSH_AUTH_PUBLICKEY;
    int m_keepAliveSeconds = 100;
    bool m_compression = true;
    int m_timeoutMs = 15000;
    std::string m_knownHostsFile; // empty: ~/.ssh/known_hosts
    // An open connection to use instead of connecting to host and port (a
    // tunnel's end); the client owns and closes it. Host and port still name
    // the server in known_hosts.
    int m_socket = -1;
};

// A server whose key is not in known_hosts yet.
struct RHostKeyQuery {
    std::string m_host; // as known_hosts names it: "host" or "[host]:port"
    std::string m_keyType;
    std::string m_fingerprint; // "SHA256:" + base64
};
// True when the user trusts the key; it is then added to known_hosts.
using THostKeyDecision = std::function<bool(const RHostKeyQuery&)>;

// Bytes done and total of one file.
using TTransferProgress = std::function<void(long long done, long long total)>;

// One SSH connection over libssh2: host-key check against OpenSSH's
// known_hosts, authentication, commands and SCP transfers, all blocking.
// Cancel may be called from another thread; the session is then closed and
// the running operation fails.
class TSSH2Client {
public:
    explicit TSSH2Client(RSSHOptions options);
    ~TSSH2Client();
    TSSH2Client(const TSSH2Client&) = delete;
    TSSH2Client& operator=(const TSSH2Client&) = delete;

    // Without a decision an unknown host is refused.
    void SetHostKeyDecision(THostKeyDecision decision) { m_decision = std::move(decision); }

    bool Connect();
    void Disconnect();
    bool Connected() const { return m_session != nullptr && m_authenticated && !m_broken; }
    // A live session: a keep-alive goes through.
    bool CheckSession();
    void Cancel();

    // The reason of the last failure, for the user; never holds the password.
    const std::string& GetLastSSHError() const { return m_lastError; }
    // The last failure will not go away by trying again (refused host key,
    // failed authentication), unlike a dropped or refused connection.
    bool LastErrorIsPermanent() const { return m_permanent; }
    // "KEX: %s, CRYPT: %s, MAC: %s, COMP: %s, LANG: %s"
    std::string GetSessionMethodsStr() const;

    // Standard output of cmd; nullopt when it could not run. exitStatus gets
    // the command's exit status.
    std::optional<std::string> Exec(const std::string& cmd, int* exitStatus = nullptr);
    // SCP: the remote path is relative to the login folder unless absolute.
    // A received file appears under its final name only when it is complete.
    bool Put(const std::string& local, const std::string& remote, const TTransferProgress& progress = {});
    bool Get(const std::string& remote, const std::string& local, const TTransferProgress& progress = {});
    // The files that sourceCommand (a remote "scp -f") sends, through one
    // channel, into localDir; only plain file names are taken. Stops at the
    // first failure; progress counts files.
    bool GetMany(const std::string& sourceCommand, const std::string& localDir, const TTransferProgress& progress = {});
    // The regular files of remoteDir whose names match a pattern ("*" and "?"
    // as in the shell, which skips names starting with "."), over SFTP, into
    // localDir; stops at the first failure. nullopt when the server has no
    // SFTP: GetMany is the way then.
    std::optional<bool> GetMatching(const std::string& remoteDir, const std::vector<std::string>& patterns,
                                    const std::string& localDir, const TTransferProgress& progress = {});
    // Asks the server to connect to host:port and carries that connection's
    // bytes to and from localSocket on a thread of its own, until either side
    // closes or Disconnect, then closes localSocket (also when it fails). The
    // client can do nothing else meanwhile.
    bool DirectTCPIP(const std::string& host, int port, int localSocket);

private:
    bool Fail(const std::string& message);
    bool FailWithLibraryError(const std::string& what);
    bool OpenSocket();
    bool CheckHostKey();
    bool Authenticate();
    bool ReadChannelExactly(LIBSSH2_CHANNEL* channel, char* data, size_t size);
    // Reads with readSome (bytes read, 0 at the end, negative on failure)
    // into local until total bytes or the end; large files are written on a
    // thread of their own, which keeps the network side busy.
    bool ReceiveToFile(const std::function<ssize_t(char*, size_t)>& readSome, long long total, const std::string& local,
                       const std::string& what, const TTransferProgress& progress);
    // Sends size bytes of in through writeSome (bytes taken, negative on
    // failure), reading ahead on a thread of its own.
    bool SendFromFile(std::FILE* in, long long size, const std::function<ssize_t(const char*, size_t)>& writeSome,
                      const std::string& what, const TTransferProgress& progress);
    // nullopt when the server has no SFTP or cannot open remote as a file
    // (a folder, say): scp is the way then.
    std::optional<bool> SftpPut(std::FILE* in, long long size, int mode, const std::string& local,
                                const std::string& remote, const TTransferProgress& progress);
    // The session's SFTP channel, opened at the first use; nullptr when the
    // server offers none.
    LIBSSH2_SFTP* Sftp();
    void CloseSftp();
    // nullopt when the server has no SFTP.
    std::optional<bool> SftpGet(const std::string& remote, const std::string& local, long long size,
                                const TTransferProgress& progress);
    void PumpTunnel(LIBSSH2_CHANNEL* channel, int localSocket);
    void StopTunnel();

    RSSHOptions m_options;
    THostKeyDecision m_decision;
    int m_socket = -1;
    LIBSSH2_SESSION* m_session = nullptr;
    LIBSSH2_SFTP* m_sftp = nullptr;
    bool m_sftpTried = false;
    bool m_authenticated = false;
    std::atomic<bool> m_cancel{false};
    std::string m_lastError;
    bool m_permanent = false;
    bool m_broken = false; // the connection was lost or cancelled
    std::thread m_tunnel;
    std::atomic<bool> m_stopTunnel{false};
};
