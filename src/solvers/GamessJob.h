#pragma once
#include "jobs/ProjJob.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;
class TGamessParam;

// The bash script of a GAMESS job: reads its variables from "gms_conf.sh",
// runs the program's run script on "gms.inp" into "gms.out", copies the
// punch file to "gms.pun" when there is one, writes ".STATUS" and fails when
// GAMESS did not end normally.
std::string GamessJobScript();
// "USE_PROJ=", "EXTENDSIM=", the program and the process count, each value shell-quoted.
std::string GamessJobConf(const std::string& program, int nProc, bool inProject);

// Fills folder with "input.zvm", "used.gmsset", "gms.inp", the configuration
// and "run.sh". A remote job runs the "rungms" of the server's PATH. False
// after a message.
bool WriteGamessJobFiles(const std::string& folder, const TMainModel& model, const TGamessParam& param,
                         const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                         bool remote = false);

// The folder's option text: method and run type, as "b3lypv1r_optimize".
std::string GamessJobOption(const TGamessParam& param);

// A new project job for the structure: its keywords when they are GAMESS's,
// the initial set otherwise.
std::optional<RProjJob> GenerateGamessProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting);

// The last geometry and values of a finished job folder ("gms.out") into
// model. False after a message.
bool ReadGamessJobResults(const std::string& folder, TMainModel& model);
