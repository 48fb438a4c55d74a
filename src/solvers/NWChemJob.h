#pragma once
#include "jobs/ProjJob.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;
class TNWChemParam;

// The bash script of a local NWChem job: reads its variables from
// "nw_conf.sh", runs NWChem (under mpirun for more than one process) on
// "nw.nw" into "nw.out", writes ".STATUS" and fails when NWChem did not end
// normally.
std::string NWChemJobScript();
// "USE_PROJ=", "EXTENDSIM=", the program and the process count, each value shell-quoted.
std::string NWChemJobConf(const std::string& program, int nProc, bool inProject);

// Fills folder with "input.zvm", "used.nwset", "nw.nw", the configuration
// and "run.sh". A remote job runs the "nwchem" of the server's PATH. False
// after a message.
bool WriteNWChemJobFiles(const std::string& folder, const TMainModel& model, const TNWChemParam& param,
                         const std::vector<std::string>& keyword, int nProc, bool inProject, RSaveProjResult& files,
                         bool remote = false);

// A new project job for the structure: its keywords when they are NWChem's,
// the initial set otherwise; named after theory and task.
std::optional<RProjJob> GenerateNWChemProjJob(TProj& proj, const TMainModel& model, const RSpotJobSetting& setting);

// The results of a finished job folder ("nw.out"): its last geometry and
// values into model. False after a message.
bool ReadNWChemJobResults(const std::string& folder, TMainModel& model);
