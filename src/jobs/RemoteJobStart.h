#pragma once
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"

#include <string>

// Hands a created project job to the job manager for the server profile of
// its setting: the profile must be valid and reachable (an unknown host key
// is asked about here, never later by the job manager) and the job's remote
// folder must not exist yet; the profile moves to the top of the user's
// profile list. False after a message.
bool RunRemoteJob(const TProj& proj, const RProjJob& job, const RSpotJobSetting& setting,
                  const std::string& knownHostsFile = {});
