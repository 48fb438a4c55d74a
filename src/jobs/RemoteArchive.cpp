/*
 * Downloads a job's end-of-run archives with the session's multi-file get, then scans the local
 * folder and unzips each matching archive into it with overwriting. An unzip failure is only
 * logged and does not fail the call.
 */
#include "jobs/RemoteArchive.h"
#include "jobs/ProcessRunner.h"

#include <filesystem>

namespace fs = std::filesystem;

bool FetchJobArchives(TRemoteSession& session, const std::string& remote, const std::string& local,
                      const std::function<void(const std::string&)>& log)
{
    if (!session.SCP_MGet(remote, local, {"after.zip", "*_after.zip"})) return false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(local, ec)) {
        const std::string name = entry.path().filename().string();
        // The scan covers every file in local, so archives left there by earlier fetches are
        // unzipped again as well.
        if (name != "after.zip" && !name.ends_with("_after.zip")) continue;
        log("unzip files");
        int exitCode = -1;
        RunProcessArgv({"unzip", "-o", "-q", entry.path().string(), "-d", local}, 600000, "unzip", 0, exitCode);
        if (exitCode != 0) log("WARNING: Failed to unzip " + name);
    }
    return true;
}
