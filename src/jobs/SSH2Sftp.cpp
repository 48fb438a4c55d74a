// Receiving over the server's SFTP subsystem. An scp transfer starts the
// user's login shell on the server, whose start-up files often take longer
// than the transfer itself; SFTP servers usually start without one.
#include "jobs/SSH2Client.h"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// "*" and "?" as the shell has them: neither matches a leading ".".
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // A name starting with "." matches only a pattern that also starts with ".", so "*" skips
    // ".profile" while ".p*" matches it. An empty name goes straight past the loop and matches
    // only an empty pattern or one made of stars.
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    // starP is the last "*" seen and starN is the name position it was tried against. On a
    // mismatch the star takes one more character and matching restarts after it. For "a*c" against
    // "abbc", the star first takes nothing, fails on "b", grows to "bb", and then "c" matches,
    // giving true.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Rejects names that would leave the target folder when joined to it: empty, ".", "..", and
// anything containing "/".
bool IsPlainName(const std::string& name) { return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos; }

} // namespace

// Opens the SFTP session on first use only. m_sftpTried keeps a failed start from being retried,
// so later calls get nullptr at once until CloseSftp resets the flag.
LIBSSH2_SFTP* TSSH2Client::Sftp()
{
    if (!m_sftpTried) {
        m_sftpTried = true;
        m_sftp = libssh2_sftp_init(m_session);
    }
    return m_sftp;
}

void TSSH2Client::CloseSftp()
{
    if (m_sftp) libssh2_sftp_shutdown(m_sftp);
    m_sftp = nullptr;
    m_sftpTried = false;
}

std::optional<bool> TSSH2Client::SftpGet(const std::string& remote, const std::string& local, long long size,
                                         const TTransferProgress& progress)
{
    // nullopt, unlike false, says that SFTP itself could not be used, not that this transfer
    // failed.
    LIBSSH2_SFTP* sftp = Sftp();
    if (!sftp) return std::nullopt;
    LIBSSH2_SFTP_HANDLE* file = libssh2_sftp_open(sftp, remote.c_str(), LIBSSH2_FXF_READ, 0);
    if (!file) return FailWithLibraryError("File was not found on remote server (" + remote + ")");
    // A negative size means unknown. The server's attributes fill it in when they carry a size;
    // otherwise it stays negative for ReceiveToFile.
    if (size < 0) {
        LIBSSH2_SFTP_ATTRIBUTES attrs{};
        if (libssh2_sftp_fstat(file, &attrs) == 0 && (attrs.flags & LIBSSH2_SFTP_ATTR_SIZE))
            size = static_cast<long long>(attrs.filesize);
    }
    const bool ok = ReceiveToFile([file](char* data, size_t want) { return libssh2_sftp_read(file, data, want); },
                                  size, local, remote, progress);
    // The handle is closed whatever ReceiveToFile returned.
    libssh2_sftp_close(file);
    return ok;
}

std::optional<bool> TSSH2Client::SftpPut(std::FILE* in, long long size, int mode, const std::string& local,
                                         const std::string& remote, const TTransferProgress& progress)
{
    LIBSSH2_SFTP* sftp = Sftp();
    if (!sftp) return std::nullopt;
    LIBSSH2_SFTP_HANDLE* file =
        libssh2_sftp_open(sftp, remote.c_str(), LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, mode);
    // A file that cannot be opened for writing gives nullopt, not false.
    if (!file) return std::nullopt;
    bool ok = SendFromFile(
        in, size, [file](const char* data, size_t want) { return libssh2_sftp_write(file, data, want); },
        local + " to " + remote, progress);
    // The server reports a failed write at the latest when the file closes.
    if (libssh2_sftp_close(file) != 0 && ok) ok = FailWithLibraryError("Failed to send " + local + " to " + remote);
    return ok;
}

std::optional<bool> TSSH2Client::GetMatching(const std::string& remoteDir, const std::vector<std::string>& patterns,
                                             const std::string& localDir, const TTransferProgress& progress)
{
    if (!Connected()) return Fail("Not connected");
    LIBSSH2_SFTP* sftp = Sftp();
    if (!sftp) return std::nullopt;
    // An empty remoteDir lists the server's starting folder.
    const std::string dir = remoteDir.empty() ? "." : remoteDir;
    LIBSSH2_SFTP_HANDLE* listing = libssh2_sftp_opendir(sftp, dir.c_str());
    if (!listing) return FailWithLibraryError("File was not found on remote server (" + dir + ")");
    std::vector<std::pair<std::string, long long>> files;
    // readdir returns the name's length, 0 at the end of the listing and a negative code on error.
    // n keeps the last value for the check after the loop.
    char name[4096];
    LIBSSH2_SFTP_ATTRIBUTES attrs{};
    int n = 0;
    while ((n = libssh2_sftp_readdir(listing, name, sizeof name, &attrs)) > 0) {
        const std::string entry(name, static_cast<size_t>(n));
        // Entries whose attributes lack permissions count as not regular and are skipped.
        const bool regular = (attrs.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) && LIBSSH2_SFTP_S_ISREG(attrs.permissions);
        if (!regular || !IsPlainName(entry)) continue;
        // The break adds a file only once even when several patterns match it. With no patterns
        // nothing is fetched and the call returns true.
        for (const std::string& pattern : patterns) {
            if (MatchesPattern(entry, pattern)) {
                // -1 leaves the size to SftpGet's own lookup.
                files.emplace_back(entry, (attrs.flags & LIBSSH2_SFTP_ATTR_SIZE) ? static_cast<long long>(attrs.filesize) : -1);
                break;
            }
        }
    }
    // The whole listing is read and closed before any file is opened.
    libssh2_sftp_closedir(listing);
    if (n < 0) return FailWithLibraryError("Failed to receive files");
    // "." becomes "./" and "logs/" stays as it is, so names always join with exactly one slash.
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    long long count = 0;
    for (const auto& [file, size] : files) {
        // No progress is passed per file; the caller hears only the count of files done, with -1
        // as the total.
        const std::optional<bool> got = SftpGet(prefix + file, (fs::path(localDir) / file).string(), size, {});
        // Any file that fails ends the run with false, and files already received stay in
        // localDir.
        if (!got || !*got) return false;
        if (progress) progress(++count, -1);
    }
    return true;
}
