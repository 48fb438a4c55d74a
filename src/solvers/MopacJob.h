#pragma once
#include "jobs/ProjJob.h"
#include "solvers/MopacResults.h"

#include <optional>
#include <string>

class TMainModel;
class TMopacParam;

inline constexpr const char* kJobScriptName = "run.sh";
inline constexpr const char* kJobInputStructure = "input.zvm";

// The bash script of a local MOPAC job: header, then the body that reads
// its variables from "mop_tmp_conf.sh", writes ".STATUS" (RUN, then END)
// and fails when MOPAC did not end normally.
std::string MopacJobScript();
// "USE_PROJ=", "EXTENDSIM=" and the program, each value shell-quoted.
std::string MopacJobConf(const std::string& program, bool inProject);

// Fills folder with "input.zvm", "used.mopset", "mop_tmp.dat", the
// configuration and "run.sh". A remote job runs the "mopac" of the server's
// PATH, not this machine's program. False after a message.
bool WriteMopacJobFiles(const std::string& folder, const TMainModel& model, const TMopacParam& param,
                        bool inProject, RSaveProjResult& files, bool remote = false);

// A new project job for the structure: its keywords when they are MOPAC's,
// the default keywords when it holds none.
std::optional<RProjJob> GenerateMopacProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting);

// The results of a finished MOPAC job folder (its ".out").
bool ReadMopacJobResults(const std::string& folder, RMopacResults& prop);
