#pragma once
#include "jobs/ProjJob.h"
#include "model/MainModel.h"
#include "solvers/MopacParam.h"
#include "solvers/MopacResults.h"
#include "solvers/SolverJobScript.h"

#include <optional>
#include <string>


// The bash script of a local MOPAC job: header, then the body that reads
// its variables from "mop_tmp_conf.sh", writes ".STATUS" (RUN, then END)
// and fails when MOPAC did not end normally. The final geometry is left in
// "opt-geom", in the coordinates of the input, for a step that continues.
std::string MopacJobScript();
// "USE_PROJ=", "EXTENDSIM=" and the program, each value shell-quoted. A job
// that extends another starts from the "opt-geom.old" carried into its folder.
std::string MopacJobConf(const std::string& program, bool inProject, bool extend = false);

// Fills folder with "input.zvm", "used.mopset", "mop_tmp.dat", the
// configuration and "run.sh". A remote job runs the "mopac" of the server's
// PATH, not this machine's program. False after a message.
bool WriteMopacJobFiles(const std::string& folder, const TMainModel& model, const TMopacParam& param,
                        bool inProject, RSaveProjResult& files, bool remote = false, bool extend = false);

// The keywords a job of the structure runs with: its own when it holds
// MOPAC's, else the initial ones.
TMopacParam MopacJobParam(const TMainModel& model);
// The structure as the job writes it: param's keyword text, and a Z-matrix
// when the keywords ask for internal coordinates.
TMainModel MopacJobModel(const TMainModel& model, const TMopacParam& param);

// A new project job for the structure: its keywords when they are MOPAC's,
// the default keywords when it holds none.
std::optional<RProjJob> GenerateMopacProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting);

// The results of a finished MOPAC job folder (its ".out").
bool ReadMopacJobResults(const std::string& folder, RMopacResults& prop);
