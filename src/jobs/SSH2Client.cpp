/*
 * Wraps a libssh2 session over one TCP socket, or over a socket handed in for a tunnel. Connect
 * opens the socket, sets cipher, MAC and compression preferences, handshakes, checks the host key
 * against an OpenSSH known_hosts file and then authenticates. Exec runs one command per channel;
 * Put and Get first offer a transfer to SftpPut or SftpGet and use scp when those give no answer,
 * and GetMany speaks the scp source protocol to take many files over one channel. Large transfers
 * overlap disk and network through a ring of chunks served by a second thread, and received files
 * are written under a temporary name that is renamed when complete. Failures set m_lastError, and
 * socket errors or a cancel mark the session broken.
 */
#include "jobs/SSH2Client.h"
#include "jobs/ChunkRing.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <libssh2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// kChunk (1 MiB) is the size of every ring buffer and the limit below which ReceiveToFile reads
// without a writer thread.
constexpr size_t kChunk = 1 << 20;
// Buffers between the disk thread and the network: enough that neither waits
// for the other, little memory.
constexpr size_t kChunksInFlight = 4;
// 16 MiB receive window for scp channels, so the server can keep sending while the local side
// writes to disk.
constexpr unsigned kReceiveWindow = 16u << 20;
// Stored in m_options.m_socket once a handed-in tunnel socket was taken: -1 means dial the host, a
// value of 0 or more is a socket to use.
constexpr int kSocketUsed = -2;
// Commands and transfers may be slow on a busy server; a dead link is still found.
constexpr int kMinOperationTimeoutMs = 120000;

// What the session may use, in order of preference: only methods OpenSSH still
// offers by default (no CBC, RC4 or MD5 to fall back to), the cheapest first.
struct RMethodPref {
    // A libssh2 method type such as LIBSSH2_METHOD_CRYPT_CS.
    int m_type;
    const char* m_what;
    // Comma-separated names, most preferred first, as libssh2_session_method_pref takes them.
    const char* m_prefs;
};
constexpr const char* kCiphers = "aes128-ctr,aes192-ctr,aes256-ctr,aes128-gcm@openssh.com,aes256-gcm@openssh.com";
constexpr const char* kMacs = "hmac-sha2-256,hmac-sha2-512,hmac-sha1";
// The same lists are set for both directions, client to server and server to client.
constexpr RMethodPref kTransportPrefs[] = {
    {LIBSSH2_METHOD_CRYPT_CS, "crypt_cs", kCiphers},
    {LIBSSH2_METHOD_CRYPT_SC, "crypt_sc", kCiphers},
    {LIBSSH2_METHOD_MAC_CS, "mac_cs", kMacs},
    {LIBSSH2_METHOD_MAC_SC, "mac_sc", kMacs},
};
// Set only when compression is enabled; "none" stays in the list so a server without zlib still
// connects.
constexpr RMethodPref kCompressionPrefs[] = {
    {LIBSSH2_METHOD_COMP_CS, "comp_cs", "zlib,none"},
    {LIBSSH2_METHOD_COMP_SC, "comp_sc", "zlib,none"},
};

// libssh2_init must run once per process before any session; call_once makes concurrent first
// constructions wait for that one call.
void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

// Standard base64 without '=' padding, the form in which OpenSSH prints SHA256 fingerprints; each
// 3 input bytes give 4 characters.
std::string Base64NoPadding(const unsigned char* data, size_t size)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        // Packs up to three bytes into 24 bits, with missing bytes as zero; the characters that
        // would come only from missing bytes are skipped below.
        const unsigned v = (data[i] << 16) | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (i + 1 < size) out += kAlphabet[(v >> 6) & 63];
        if (i + 2 < size) out += kAlphabet[v & 63];
    }
    return out;
}

// Turns the session's host key type into the known-hosts key-type bit used in the lookup mask; an
// unlisted type gives the unknown bit.
int KnownHostKeyBit(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default: return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

// OpenSSH names of the key types, used only in messages and in the trust question.
const char* KeyTypeName(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return "ssh-rsa";
    case LIBSSH2_HOSTKEY_TYPE_DSS: return "ssh-dss";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return "ecdsa-sha2-nistp256";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return "ecdsa-sha2-nistp384";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return "ecdsa-sha2-nistp521";
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return "ssh-ed25519";
    default: return "unknown";
    }
}

std::string DefaultKnownHosts()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.ssh/known_hosts";
}

// Answers every keyboard-interactive prompt with the profile password, which arrives through the
// session's abstract pointer set in Connect; each answer is allocated with malloc because libssh2
// frees the response texts itself.
void KeyboardInteractive(const char*, int, const char*, int, int numPrompts, const LIBSSH2_USERAUTH_KBDINT_PROMPT*,
                         LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void** abstract)
{
    const auto* password = static_cast<const std::string*>(*abstract);
    for (int i = 0; i < numPrompts; ++i) {
        responses[i].text = static_cast<char*>(std::malloc(password->size() + 1));
        std::memcpy(responses[i].text, password->c_str(), password->size() + 1);
        responses[i].length = static_cast<unsigned>(password->size());
    }
}

// A file written under a temporary name beside its final one, moved there
// only when complete; removed when abandoned.
class TPartFile {
public:
    // The part file is ".NAME.zvpart" in the same folder, so the final rename stays on one file
    // system; e.g. "out/a.log" is first written as "out/.a.log.zvpart".
    explicit TPartFile(const std::string& final) : m_final(final)
    {
        const fs::path path(final);
        m_part = (path.parent_path() / ("." + path.filename().string() + ".zvpart")).string();
        m_out = std::fopen(m_part.c_str(), "wb");
    }
    // Without a commit the part file is deleted, so an aborted transfer never replaces a file
    // already at the final name.
    ~TPartFile()
    {
        if (m_out) std::fclose(m_out);
        if (!m_done) std::remove(m_part.c_str());
    }
    bool IsOpen() const { return m_out != nullptr; }
    bool Write(const char* data, size_t size) { return std::fwrite(data, 1, size, m_out) == size; }
    // The close is checked because buffered data may fail to flush only then; a failed close or
    // rename leaves m_done false, and the destructor then removes the part file.
    bool Commit()
    {
        const bool closed = std::fclose(m_out) == 0;
        m_out = nullptr;
        if (!closed || std::rename(m_part.c_str(), m_final.c_str()) != 0) return false;
        m_done = true;
        return true;
    }

private:
    std::string m_final, m_part;
    std::FILE* m_out = nullptr;
    // Set only after the rename; it decides whether the destructor deletes the part file.
    bool m_done = false;
};

} // namespace

// Every client calls InitLibrary, so the library is initialized before the first session in
// whatever order clients are built.
TSSH2Client::TSSH2Client(RSSHOptions options) : m_options(std::move(options)) { InitLibrary(); }

// A handed-in tunnel socket that OpenSocket never took is still owned here and closed; once taken,
// Disconnect closes it through m_socket.
TSSH2Client::~TSSH2Client()
{
    Disconnect();
    if (m_options.m_socket >= 0) close(m_options.m_socket);
}

bool TSSH2Client::Fail(const std::string& message)
{
    m_lastError = message;
    return false;
}

// Puts the session's last libssh2 error text into the message and decides whether the session is
// broken: a cancel and socket, timeout or disconnect errors set m_broken, while other errors leave
// the session usable.
bool TSSH2Client::FailWithLibraryError(const std::string& what)
{
    char* text = nullptr;
    const int code = m_session ? libssh2_session_last_error(m_session, &text, nullptr, 0) : 0;
    // After these the session cannot carry anything more.
    if (m_cancel || code == LIBSSH2_ERROR_SOCKET_SEND || code == LIBSSH2_ERROR_SOCKET_RECV ||
        code == LIBSSH2_ERROR_SOCKET_DISCONNECT || code == LIBSSH2_ERROR_TIMEOUT || code == LIBSSH2_ERROR_SOCKET_TIMEOUT ||
        code == LIBSSH2_ERROR_BAD_SOCKET || code == LIBSSH2_ERROR_SOCKET_NONE)
        m_broken = true;
    // After a cancel the reason is "cancelled" whatever the library says, since the shutdown of
    // the socket caused the library error.
    const std::string reason = m_cancel ? "cancelled" : (text && *text ? text : "No error");
    return Fail(what + " (" + reason + ")");
}

// Either takes the socket handed in for a tunnel, or resolves the host and tries each address in
// turn with a non-blocking connect bounded by m_timeoutMs, keeping the last error as the reason.
bool TSSH2Client::OpenSocket()
{
    if (m_options.m_socket != -1) {
        // A tunnel carries one connection; reaching the host directly instead would bypass the gateway.
        if (m_options.m_socket == kSocketUsed) return Fail("The tunnel to " + m_options.m_host + " was closed");
        // Ownership moves to m_socket and the option is marked used, so a later reconnect fails
        // with the message above.
        m_socket = std::exchange(m_options.m_socket, kSocketUsed);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(m_options.m_port);
    if (const int rc = getaddrinfo(m_options.m_host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return Fail("Cannot resolve " + m_options.m_host + " (" + gai_strerror(rc) + ")");
    std::string reason = "no address";
    // Stops at the first address that connects, e.g. an IPv6 address that fails followed by an
    // IPv4 address that succeeds.
    for (addrinfo* a = found; a && m_socket < 0; a = a->ai_next) {
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) continue;
        int rc = connect(s, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect returns EINPROGRESS; writability within the timeout and then
        // SO_ERROR tell whether it completed, and a poll that times out or fails counts as
        // ETIMEDOUT.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            rc = poll(&p, 1, m_options.m_timeoutMs) == 1 ? 0 : -1;
            int error = rc == 0 ? 0 : ETIMEDOUT;
            socklen_t len = sizeof error;
            if (rc == 0) getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0) {
                errno = error;
                rc = -1;
            }
        }
        if (rc != 0) {
            reason = std::strerror(errno);
            close(s);
            continue;
        }
        // Back to blocking mode: the session is set blocking and relies on libssh2's own timeout
        // from here on.
        fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
        // Every write is a whole SSH packet: holding one back for the peer's
        // acknowledgement only adds delay, to commands and transfers alike.
        const int one = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_socket = s;
    }
    freeaddrinfo(found);
    if (m_socket < 0) return Fail("Cannot connect to " + m_options.m_host + ":" + port + " (" + reason + ")");
    return true;
}

// Compares the server's key with the known-hosts file; for an unknown host it asks m_decision and
// appends an accepted key. A match or an accepted key returns true, while a changed key, a refused
// key or a library error returns false.
bool TSSH2Client::CheckHostKey()
{
    size_t keyLength = 0;
    int keyType = 0;
    const char* key = libssh2_session_hostkey(m_session, &keyLength, &keyType);
    const auto* hash = reinterpret_cast<const unsigned char*>(libssh2_hostkey_hash(m_session, LIBSSH2_HOSTKEY_HASH_SHA256));
    if (!key || !hash) return FailWithLibraryError("Cannot read the host key of " + m_options.m_host);
    // A SHA-256 hash is 32 bytes, which gives a 43-character fingerprint after the "SHA256:"
    // prefix.
    const std::string fingerprint = "SHA256:" + Base64NoPadding(hash, 32);
    // Known-hosts naming: the bare host on port 22, "[host]:2222" on any other port.
    const std::string name = m_options.m_port == 22 ? m_options.m_host
                                                    : "[" + m_options.m_host + "]:" + std::to_string(m_options.m_port);
    const std::string file = m_options.m_knownHostsFile.empty() ? DefaultKnownHosts() : m_options.m_knownHostsFile;

    LIBSSH2_KNOWNHOSTS* hosts = libssh2_knownhost_init(m_session);
    if (!hosts) return FailWithLibraryError("Cannot check the host key of " + name);
    // Line by line: one line the library cannot read must not hide the rest.
    std::ifstream in(file);
    // A missing file reads as empty, so every host is then unknown and goes to the trust question.
    for (std::string line; std::getline(in, line);)
        if (!TrimBlanks(line).empty() && line[0] != '#')
            libssh2_knownhost_readline(hosts, line.c_str(), line.size(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
    // Matches plain host names against raw key bytes, limited to entries of the same key type.
    const int typeMask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | KnownHostKeyBit(keyType);
    libssh2_knownhost* entry = nullptr;
    const int check = libssh2_knownhost_checkp(hosts, m_options.m_host.c_str(), m_options.m_port, key, keyLength,
                                               typeMask, &entry);
    bool ok = false;
    if (check == LIBSSH2_KNOWNHOST_CHECK_MATCH) {
        ok = true;
    } else if (check == LIBSSH2_KNOWNHOST_CHECK_MISMATCH) {
        Fail("ERROR: The host key of " + name + " has changed (now " + KeyTypeName(keyType) + " " + fingerprint +
             "). Someone may be intercepting the connection, or the server was reinstalled. The connection was "
             "refused; if the change is expected, remove the old key of " + name + " from " + file + ".");
    } else if (check == LIBSSH2_KNOWNHOST_CHECK_NOTFOUND) {
        // Without a decision routine an unknown host is always refused.
        if (!m_decision || !m_decision({name, KeyTypeName(keyType), fingerprint})) {
            Fail("ERROR: The host key of " + name + " (" + KeyTypeName(keyType) + " " + fingerprint +
                 ") is not known and was not accepted.");
        } else {
            // The formatted line is built first and appended only when adding the key and writing
            // the line both succeed.
            char line[8192];
            size_t length = 0;
            if (libssh2_knownhost_addc(hosts, name.c_str(), nullptr, key, keyLength, nullptr, 0, typeMask, &entry) == 0 &&
                libssh2_knownhost_writeline(hosts, entry, line, sizeof line, &length, LIBSSH2_KNOWNHOST_FILE_OPENSSH) == 0) {
                std::error_code ec;
                // A missing folder such as ~/.ssh is created with owner-only permissions.
                if (!fs::exists(fs::path(file).parent_path(), ec)) {
                    fs::create_directories(fs::path(file).parent_path(), ec);
                    fs::permissions(fs::path(file).parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
                }
                std::ofstream out(file, std::ios::app);
                out.write(line, static_cast<std::streamsize>(length));
                ok = static_cast<bool>(out);
            }
            // The key was trusted for this connection even when it could not be kept.
            if (!ok) m_lastError = "WARNING: Could not add the host key of " + name + " to " + file;
            ok = true;
        }
    } else {
        FailWithLibraryError("Cannot check the host key of " + name);
    }
    // The known-hosts collection is freed on every path once it was created.
    libssh2_knownhost_free(hosts);
    return ok;
}

// Reads the methods the server offers, narrows the profile's mask to them (or tries all methods
// with SSH_AUTH_AUTO), then tries password, keyboard-interactive, key file and agent in that
// order; the first success returns.
bool TSSH2Client::Authenticate()
{
    const std::string& user = m_options.m_user;
    const char* list = libssh2_userauth_list(m_session, user.c_str(), static_cast<unsigned>(user.size()));
    // A null list on an authenticated session means the server accepted the user without any
    // method.
    if (!list) {
        if (libssh2_userauth_authenticated(m_session)) return true;
        return FailWithLibraryError("Could not get user auth list.");
    }
    const std::string methods = list;
    // Commas are put around both sides so that a method name cannot match inside a longer one.
    const auto offers = [&](const char* m) { return (',' + methods + ',').find(',' + std::string(m) + ',') != std::string::npos; };
    int mask = m_options.m_authMask;
    if (!(mask & SSH_AUTH_AUTO)) {
        int offered = 0;
        if (offers("password")) offered |= SSH_AUTH_PASSWORD;
        // The agent signs with public keys, so it is allowed when the server offers publickey.
        if (offers("publickey")) offered |= SSH_AUTH_PUBLICKEY | SSH_AUTH_AGENT;
        if (offers("keyboard-interactive")) offered |= SSH_AUTH_KEYBOARD;
        mask &= offered;
        if (mask == 0) return Fail("Server does not support requested auth mode(s)");
    } else {
        mask = SSH_AUTH_PASSWORD | SSH_AUTH_KEYBOARD | SSH_AUTH_PUBLICKEY | SSH_AUTH_AGENT;
    }
    const std::string& password = m_options.m_password;
    if ((mask & SSH_AUTH_PASSWORD) && !password.empty() &&
        libssh2_userauth_password(m_session, user.c_str(), password.c_str()) == 0)
        return true;
    if ((mask & SSH_AUTH_KEYBOARD) && !password.empty() &&
        libssh2_userauth_keyboard_interactive(m_session, user.c_str(), &KeyboardInteractive) == 0)
        return true;
    // The password also serves as the key file's passphrase.
    if ((mask & SSH_AUTH_PUBLICKEY) && !m_options.m_keyFile.empty() &&
        libssh2_userauth_publickey_fromfile(m_session, user.c_str(), nullptr, m_options.m_keyFile.c_str(),
                                            password.empty() ? nullptr : password.c_str()) == 0)
        return true;
    if (mask & SSH_AUTH_AGENT) {
        if (LIBSSH2_AGENT* agent = libssh2_agent_init(m_session)) {
            bool ok = false;
            if (libssh2_agent_connect(agent) == 0 && libssh2_agent_list_identities(agent) == 0) {
                libssh2_agent_publickey* identity = nullptr;
                // Each call passes the previous identity to get the next; the loop stops at the
                // first identity the server accepts or at the end of the list.
                while (!ok && libssh2_agent_get_identity(agent, &identity, identity) == 0)
                    ok = libssh2_agent_userauth(agent, user.c_str(), identity) == 0;
                libssh2_agent_disconnect(agent);
            }
            libssh2_agent_free(agent);
            if (ok) return true;
        }
    }
    // Checked once more before failing, in case one of the attempts above left the session
    // authenticated.
    if (libssh2_userauth_authenticated(m_session)) return true;
    return FailWithLibraryError("ERROR: Authentication failed for " + user + "@" + m_options.m_host + ":" +
                                std::to_string(m_options.m_port) +
                                " (check the login ID, password and key file of the profile)");
}

// Always starts over: it drops any old session and resets the cancel, broken and permanent flags.
// Method preferences are set before the handshake, the host key is checked before any credential
// is sent, and the longer operation timeout applies only after login.
bool TSSH2Client::Connect()
{
    Disconnect();
    m_cancel = false;
    m_broken = false;
    m_permanent = false;
    m_lastError.clear();
    if (!OpenSocket()) return false;
    // The password reaches the keyboard-interactive answer through the session.
    m_session = libssh2_session_init_ex(nullptr, nullptr, nullptr, &m_options.m_password);
    if (!m_session) return Fail("Cannot create an SSH session");
    // Closing keeps the reason for the caller.
    const auto failed = [&] {
        const std::string error = m_lastError;
        Disconnect();
        m_lastError = error;
        return false;
    };
    libssh2_session_banner_set(m_session, "SSH-2.0-libssh2_1.2.6");
    const auto prefer = [&](const RMethodPref& pref) {
        if (libssh2_session_method_pref(m_session, pref.m_type, pref.m_prefs) == 0) return true;
        return FailWithLibraryError("Error setting " + std::string(pref.m_what) + ": ");
    };
    for (const RMethodPref& pref : kTransportPrefs)
        if (!prefer(pref)) return failed();
    if (m_options.m_compression) {
        libssh2_session_flag(m_session, LIBSSH2_FLAG_COMPRESS, 1);
        for (const RMethodPref& pref : kCompressionPrefs)
            if (!prefer(pref)) return failed();
    }
    libssh2_session_set_blocking(m_session, 1);
    // The profile timeout bounds the handshake and the login; after login it is raised to at least
    // kMinOperationTimeoutMs.
    libssh2_session_set_timeout(m_session, m_options.m_timeoutMs);
    if (libssh2_session_handshake(m_session, m_socket) != 0) {
        FailWithLibraryError("Failed to connect to the remote server.");
        return failed();
    }
    if (!CheckHostKey()) {
        // A host key failure is permanent: retrying reaches the same key.
        m_permanent = true;
        return failed();
    }
    // Keepalives every m_keepAliveSeconds, at least 10: a setting of 5 becomes 10, and 0 leaves
    // keepalives off.
    if (m_options.m_keepAliveSeconds > 0)
        libssh2_keepalive_config(m_session, 1, static_cast<unsigned>(std::max(10, m_options.m_keepAliveSeconds)));
    if (!Authenticate()) {
        // A login cut short by Cancel can be retried; a refusal from the server cannot.
        m_permanent = !m_cancel;
        return failed();
    }
    m_authenticated = true;
    libssh2_session_set_timeout(m_session, std::max(m_options.m_timeoutMs, kMinOperationTimeoutMs));
    return true;
}

// Tears down from the top: the tunnel and SFTP ride on the session and the session on the socket.
// After a cancel the disconnect message is skipped, since the socket was already shut down.
void TSSH2Client::Disconnect()
{
    StopTunnel();
    CloseSftp();
    if (m_session) {
        if (!m_cancel) libssh2_session_disconnect(m_session, "Normal Shutdown");
        libssh2_session_free(m_session);
        m_session = nullptr;
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    m_authenticated = false;
}

// A keepalive probe: false when not connected, after a cancel, or when the send fails.
bool TSSH2Client::CheckSession()
{
    if (!Connected() || m_cancel) return false;
    int next = 0;
    return libssh2_keepalive_send(m_session, &next) == 0;
}

void TSSH2Client::Cancel()
{
    m_cancel = true;
    // Wakes a blocked read or write; the session cannot be used after this.
    if (m_socket >= 0) shutdown(m_socket, SHUT_RDWR);
}

// Lists the negotiated methods, client-to-server direction only; empty without a session.
std::string TSSH2Client::GetSessionMethodsStr() const
{
    if (!m_session) return {};
    const auto method = [&](int which) {
        const char* m = libssh2_session_methods(m_session, which);
        return std::string(m ? m : "");
    };
    return "KEX: " + method(LIBSSH2_METHOD_KEX) + ", CRYPT: " + method(LIBSSH2_METHOD_CRYPT_CS) +
           ", MAC: " + method(LIBSSH2_METHOD_MAC_CS) + ", COMP: " + method(LIBSSH2_METHOD_COMP_CS) +
           ", LANG: " + method(LIBSSH2_METHOD_LANG_CS);
}

// Opens one channel per command, reads standard output to its end, waits for the close and
// collects the exit status. Output counts only when the read ended with 0 and no cancel came;
// exitStatus is -1 otherwise.
std::optional<std::string> TSSH2Client::Exec(const std::string& cmd, int* exitStatus)
{
    if (!Connected()) {
        Fail("Not connected");
        return std::nullopt;
    }
    LIBSSH2_CHANNEL* channel = libssh2_channel_open_session(m_session);
    if (!channel) {
        FailWithLibraryError("Cannot open a channel");
        return std::nullopt;
    }
    // Error output would fill the window unread and stall the command.
    libssh2_channel_handle_extended_data2(channel, LIBSSH2_CHANNEL_EXTENDED_DATA_IGNORE);
    std::optional<std::string> output;
    if (libssh2_channel_exec(channel, cmd.c_str()) == 0) {
        std::string text;
        char buffer[16384];
        ssize_t n = 0;
        while ((n = libssh2_channel_read(channel, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        if (n == 0 && !m_cancel) output = std::move(text);
    }
    if (!output) FailWithLibraryError("Failed to run a command on the remote server");
    // EOF and close are waited for even after a failure, so the channel is freed only once it has
    // finished.
    libssh2_channel_send_eof(channel);
    libssh2_channel_wait_closed(channel);
    if (exitStatus) *exitStatus = output ? libssh2_channel_get_exit_status(channel) : -1;
    libssh2_channel_free(channel);
    return output;
}

// Streams size bytes from in through writeSome: a reader thread fills chunks from the file while
// this thread writes them out, calling progress after each chunk. Returns false if the file ends
// early or a write fails.
bool TSSH2Client::SendFromFile(std::FILE* in, long long size, const std::function<ssize_t(const char*, size_t)>& writeSome,
                               const std::string& what, const TTransferProgress& progress)
{
    // Reading ahead on a thread of its own keeps the channel busy.
    TChunkRing ring(kChunksInFlight, kChunk);
    std::thread reader([&] {
        for (long long left = size; left > 0;) {
            TChunkRing::RChunk* chunk = ring.TakeEmpty();
            if (!chunk) break;
            const size_t want = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(chunk->m_data.size())));
            chunk->m_used = std::fread(chunk->m_data.data(), 1, want, in);
            if (chunk->m_used == 0) break; // the file shrank or cannot be read: the sender sees it end early
            left -= static_cast<long long>(chunk->m_used);
            ring.PutFilled(chunk);
        }
        // Finish tells the consumer no more chunks come; if the file ended early, TakeFilled then
        // yields null and the sender reports that it cannot read.
        ring.Finish();
    });
    long long done = 0;
    bool ok = true;
    while (ok && done < size) {
        TChunkRing::RChunk* chunk = ring.TakeFilled();
        if (!chunk) {
            ok = Fail("Cannot read " + what);
            break;
        }
        for (size_t at = 0; ok && at < chunk->m_used;) {
            const ssize_t w = writeSome(chunk->m_data.data() + at, chunk->m_used - at);
            // A short write just advances; a negative return or a cancel ends the transfer.
            if (w < 0 || m_cancel) ok = FailWithLibraryError("Failed to send " + what);
            else at += static_cast<size_t>(w);
        }
        done += static_cast<long long>(chunk->m_used);
        ring.PutEmpty(chunk);
        if (ok && progress) progress(done, size);
    }
    // Stop releases a reader waiting for an empty chunk, so the join cannot hang when the sender
    // quit early.
    ring.Stop();
    reader.join();
    return ok;
}

// Opens the local file first so that its size and permission bits (mode & 0777) go with the
// upload, e.g. a 0755 script stays executable.
bool TSSH2Client::Put(const std::string& local, const std::string& remote, const TTransferProgress& progress)
{
    if (!Connected()) return Fail("Not connected");
    struct stat st{};
    std::FILE* in = std::fopen(local.c_str(), "rb");
    if (!in || fstat(fileno(in), &st) != 0) {
        if (in) std::fclose(in);
        return Fail("File was not found on local machine (" + local + ")");
    }
    // SftpPut answers with a result, or with none to let scp carry the file instead.
    if (const std::optional<bool> sent = SftpPut(in, st.st_size, st.st_mode & 0777, local, remote, progress)) {
        std::fclose(in);
        return *sent;
    }
    LIBSSH2_CHANNEL* channel = libssh2_scp_send64(m_session, remote.c_str(), st.st_mode & 0777, st.st_size, 0, 0);
    if (!channel) {
        std::fclose(in);
        return FailWithLibraryError("Failed to send " + local + " to " + remote);
    }
    const bool ok = SendFromFile(
        in, st.st_size, [channel](const char* data, size_t size) { return libssh2_channel_write(channel, data, size); },
        local + " to " + remote, progress);
    std::fclose(in);
    // EOF is sent and the server's close awaited only after a complete send; a failed channel is
    // freed directly.
    if (ok) {
        libssh2_channel_send_eof(channel);
        libssh2_channel_wait_eof(channel);
        libssh2_channel_wait_closed(channel);
    }
    libssh2_channel_free(channel);
    return ok;
}

// Loops over short reads; any end of data, error or cancel before size bytes returns false.
bool TSSH2Client::ReadChannelExactly(LIBSSH2_CHANNEL* channel, char* data, size_t size)
{
    for (size_t at = 0; at < size;) {
        const ssize_t n = libssh2_channel_read(channel, data + at, size - at);
        if (n <= 0 || m_cancel) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Writes a stream of total bytes, or of unknown length when total is negative, to local through a
// TPartFile that is committed only when everything arrived.
bool TSSH2Client::ReceiveToFile(const std::function<ssize_t(char*, size_t)>& readSome, long long total,
                                const std::string& local, const std::string& what, const TTransferProgress& progress)
{
    TPartFile out(local);
    if (!out.IsOpen()) return Fail("Cannot write " + local);
    const auto readInto = [&](char* data, size_t want, size_t& used) {
        for (used = 0; used < want;) {
            const ssize_t n = readSome(data + used, want - used);
            if (n < 0 || m_cancel) return FailWithLibraryError("Failed to receive " + what);
            if (n == 0) break;
            used += static_cast<size_t>(n);
        }
        return true;
    };
    bool ok = true;
    long long done = 0;
    // e.g. a 300 KB file is read into one buffer and written once, while a 5 MB file or one of
    // unknown size goes through the ring and a writer thread.
    if (total >= 0 && total <= static_cast<long long>(kChunk)) {
        // A thread costs more than a small file's whole write.
        std::vector<char> buffer(static_cast<size_t>(total));
        size_t used = 0;
        ok = readInto(buffer.data(), buffer.size(), used) && (out.Write(buffer.data(), used) || Fail("Cannot write " + local));
        done = static_cast<long long>(used);
    } else {
        TChunkRing ring(kChunksInFlight, kChunk);
        std::atomic<bool> writeFailed{false};
        std::thread writer([&] {
            while (TChunkRing::RChunk* chunk = ring.TakeFilled()) {
                if (!out.Write(chunk->m_data.data(), chunk->m_used)) {
                    writeFailed = true;
                    ring.Stop();
                    break;
                }
                ring.PutEmpty(chunk);
            }
        });
        // The loop ends on an error, on a short chunk (end of data), or when total bytes have
        // arrived.
        for (bool more = true; ok && more && (total < 0 || done < total);) {
            TChunkRing::RChunk* chunk = ring.TakeEmpty();
            if (!chunk) break; // the writer failed
            size_t want = chunk->m_data.size();
            if (total >= 0) want = static_cast<size_t>(std::min<long long>(total - done, static_cast<long long>(want)));
            ok = readInto(chunk->m_data.data(), want, chunk->m_used);
            // A chunk shorter than asked for means readSome returned 0.
            more = chunk->m_used == want;
            done += static_cast<long long>(chunk->m_used);
            ring.PutFilled(chunk);
            if (ok && progress) progress(done, total);
        }
        // Finish lets the writer drain the chunks already filled; Stop drops them, since the part
        // file will be discarded.
        if (ok) ring.Finish();
        else ring.Stop();
        writer.join();
        // A write failure seen by the writer thread is reported here, after the join.
        if (ok && writeFailed) ok = Fail("Cannot write " + local);
    }
    // A stream that ended before the announced size is a receive failure, e.g. 700 of 1000 bytes.
    if (ok && total >= 0 && done < total) ok = FailWithLibraryError("Failed to receive " + what);
    if (ok && !out.Commit()) ok = Fail("Cannot write " + local);
    return ok;
}

// Offers the transfer to SftpGet first; otherwise receives through scp with the size the server
// announces, after enlarging the channel's window.
bool TSSH2Client::Get(const std::string& remote, const std::string& local, const TTransferProgress& progress)
{
    if (!Connected()) return Fail("Not connected");
    if (const std::optional<bool> done = SftpGet(remote, local, -1, progress)) return *done;
    libssh2_struct_stat st{};
    LIBSSH2_CHANNEL* channel = libssh2_scp_recv2(m_session, remote.c_str(), &st);
    if (!channel) return FailWithLibraryError("File was not found on remote server (" + remote + ")");
    libssh2_channel_receive_window_adjust2(channel, kReceiveWindow, 1, nullptr);
    const bool ok = ReceiveToFile([channel](char* data, size_t size) { return libssh2_channel_read(channel, data, size); },
                                  st.st_size, local, remote, progress);
    libssh2_channel_free(channel);
    return ok;
}

// Runs sourceCommand on the server and acts as the receiving side of the scp protocol: it
// acknowledges each step, reads a header per file, writes the file into localDir through a part
// file, and reports a running file count with total -1.
bool TSSH2Client::GetMany(const std::string& sourceCommand, const std::string& localDir, const TTransferProgress& progress)
{
    if (!Connected()) return Fail("Not connected");
    // A large window keeps the server sending while we write.
    LIBSSH2_CHANNEL* channel =
        libssh2_channel_open_ex(m_session, "session", sizeof "session" - 1, kReceiveWindow, LIBSSH2_CHANNEL_PACKET_DEFAULT,
                                nullptr, 0);
    if (!channel) return FailWithLibraryError("Cannot open a channel");
    bool ok = libssh2_channel_exec(channel, sourceCommand.c_str()) == 0 || FailWithLibraryError("Failed to receive files");
    std::vector<char> buffer(kChunk);
    const char zero = 0;
    // The source side of the scp protocol: for each file a "C<mode> <size>
    // <name>" line, its bytes and a zero byte; each step acknowledged by one.
    for (long long count = 0; ok;) {
        // Each round starts with a zero byte: the first one acknowledges the start, later ones the
        // end of the previous file.
        if (libssh2_channel_write(channel, &zero, 1) != 1) {
            ok = FailWithLibraryError("Failed to receive files");
            break;
        }
        char c = 0;
        const ssize_t first = libssh2_channel_read(channel, &c, 1);
        // EOF in place of a header means the source has sent everything.
        if (first == 0 && libssh2_channel_eof(channel)) break; // all sent
        if (first != 1 || m_cancel) {
            ok = FailWithLibraryError("Failed to receive files");
            break;
        }
        std::string header(1, c);
        while ((ok = ReadChannelExactly(channel, &c, 1)) && c != '\n') header += c;
        if (!ok) {
            ok = FailWithLibraryError("Failed to receive files");
            break;
        }
        // A header that does not start with 'C' ends the run, with its text given as the reason
        // the file was not found.
        if (header[0] != 'C') {
            ok = Fail("File was not found on remote server (" + std::string(TrimBlanks(header.substr(1))) + ")");
            break;
        }
        // Example: "C0644 1024 result.out" gives size 1024 and the name "result.out"; the mode is
        // not used.
        const size_t space1 = header.find(' '), space2 = header.find(' ', space1 + 1);
        const std::string name = space2 == std::string::npos ? std::string() : header.substr(space2 + 1);
        long long size = -1;
        if (space1 != std::string::npos && space2 != std::string::npos) size = std::atoll(header.c_str() + space1 + 1);
        // The server names the files: only plain names in this folder are taken.
        if (size < 0 || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            ok = Fail("ERROR: Unexpected reply from the remote server while receiving files: " + header);
            break;
        }
        // The zero after the header asks the source for the file's bytes.
        if (libssh2_channel_write(channel, &zero, 1) != 1) {
            ok = FailWithLibraryError("Failed to receive " + name);
            break;
        }
        TPartFile out((fs::path(localDir) / name).string());
        if (!out.IsOpen()) {
            ok = Fail("Cannot write " + (fs::path(localDir) / name).string());
            break;
        }
        // Exactly size bytes are read, so the status byte that follows is never taken as data.
        for (long long done = 0; ok && done < size;) {
            const size_t want = static_cast<size_t>(std::min<long long>(size - done, static_cast<long long>(buffer.size())));
            const ssize_t n = libssh2_channel_read(channel, buffer.data(), want);
            if (n <= 0 || m_cancel) ok = FailWithLibraryError("Failed to receive " + name);
            else if (!out.Write(buffer.data(), static_cast<size_t>(n))) ok = Fail("Cannot write " + name);
            else done += n;
        }
        // After the data the source sends one status byte, which must be zero.
        if (ok && (!ReadChannelExactly(channel, &c, 1) || c != 0)) ok = Fail("Failed to receive " + name);
        if (ok && !out.Commit()) ok = Fail("Cannot write " + name);
        if (ok && progress) progress(++count, -1);
    }
    // The loop ends by a break on an error or at EOF; the channel is closed either way.
    libssh2_channel_send_eof(channel);
    libssh2_channel_free(channel);
    return ok;
}
