#pragma once
#include "jobs/RemoteSession.h"

#include <functional>
#include <string>

// Fetches the archives a job script packs at its end ("after.zip",
// "*_after.zip") from remote into local and unzips them there. False when
// the transfer failed; an archive that does not unzip is only logged.
bool FetchJobArchives(TRemoteSession& session, const std::string& remote, const std::string& local,
                      const std::function<void(const std::string&)>& log);
