/*
 * Runs a parsed transfer script over the session. cd and lcd move a remote and a local current
 * folder, put, get and mget copy files through the session's SCP_ methods, chmod runs on the
 * server and quit ends the run early. Remote paths stay relative to the login folder, while local
 * paths start at the process's current folder. The first failing line ends the run, and
 * TransferLineError reports it with that line.
 */
#include "jobs/RemoteSession.h"
#include "jobs/ShellQuote.h"
#include "jobs/TransferScript.h"
#include "model/NumberText.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Remote paths are kept relative to the login folder ("" is the login
// folder itself), which is where scp and commands start.
std::string RemotePath(const std::string& folder, const std::string& name)
{
    // Examples: "~" gives "" (the login folder), "~/a/b" gives "a/b", "/tmp/x" stays absolute, and
    // "x" under the folder "runs" gives "runs/x".
    if (name == "~") return {};
    if (name.starts_with("~/")) return name.substr(2);
    if (name.starts_with('/') || folder.empty()) return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A command needs a folder to run in, so the login folder, kept as "", becomes ".".
std::string RemoteFolderOrLogin(const std::string& folder) { return folder.empty() ? "." : folder; }

std::string LocalPath(const fs::path& folder, const std::string& name)
{
    const fs::path path(name);
    return (path.is_absolute() ? path : folder / path).string();
}

// Trailing slashes are removed first so that "out/" gives "out" rather than an empty file name; a
// lone "/" is kept.
std::string BaseName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return fs::path(trimmed).filename().string();
}

} // namespace

bool TRemoteSession::SCP_SFTP(const std::string& commands, const TTransferScriptProgress& progress)
{
    const RTransferScript script = ParseTransferScript(commands);
    // A parse error is permanent, because retrying the same text cannot succeed.
    if (!script.m_error.empty()) return Fail(script.m_error, true);
    std::string remoteFolder;
    std::error_code ec;
    // If the current folder cannot be read, ec is set and localFolder starts empty.
    fs::path localFolder = fs::current_path(ec);
    for (const RTransferCommand& command : script.m_commands) {
        const auto& args = command.m_args;
        // Builds a per-file progress callback that copies the file name and reports it as
        // "Transferring... NAME".
        const auto report = [&](const std::string& name) {
            return [&progress, name](long long done, long long total) {
                if (progress) progress("Transferring... " + name, done, total);
            };
        };
        bool ok = true;
        switch (command.m_op) {
        case ETransferOp::Cd: remoteFolder = RemotePath(remoteFolder, args[0]); break;
        case ETransferOp::Lcd:
            localFolder = LocalPath(localFolder, args[0]);
            // Fail returns false, so ok is false exactly when the new local folder does not exist.
            ok = fs::is_directory(localFolder, ec) ||
                 Fail("Local folder was not found (" + localFolder.string() + ")", true);
            break;
        case ETransferOp::Put: {
            const std::string local = LocalPath(localFolder, args[0]);
            // Without a second argument, the local base name is used under the current remote
            // folder.
            const std::string remote = RemotePath(remoteFolder, args.size() > 1 ? args[1] : BaseName(args[0]));
            ok = SCP_Send(local, remote, report(args[0]));
            break;
        }
        case ETransferOp::Get: {
            const std::string remote = RemotePath(remoteFolder, args[0]);
            const std::string local = LocalPath(localFolder, args.size() > 1 ? args[1] : BaseName(args[0]));
            ok = SCP_Recv(remote, local, report(args[0]));
            break;
        }
        case ETransferOp::MGet:
            // mget takes every argument as a pattern and reports progress under the name of the
            // first one.
            ok = SCP_MGet(RemoteFolderOrLogin(remoteFolder), localFolder.string(), args, report(args[0]));
            break;
        case ETransferOp::Chmod: {
            // status stays -1 unless the command ran; a non-zero exit turns the merged output into
            // the error text, while an empty optional keeps the error that ExecCommandOnDir left.
            int status = -1;
            const std::optional<std::string> out =
                ExecCommandOnDir("chmod " + args[0] + " -- " + ShellQuote(args[1]), RemoteFolderOrLogin(remoteFolder),
                                 ERedirect::Merge, &status);
            ok = out && (status == 0 || Fail("chmod " + args[0] + " " + args[1] + " failed on the remote server (" +
                                             std::string(TrimBlanks(*out)) + ")"));
            break;
        }
        case ETransferOp::Quit: return true;
        }
        // Passes m_permanent on, so a line that failed for a permanent cause keeps that mark after
        // being wrapped with its script line.
        if (!ok) return Fail(TransferLineError(command.m_line, m_lastError), m_permanent);
    }
    return true;
}
