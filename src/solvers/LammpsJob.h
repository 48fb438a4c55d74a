#pragma once
#include "jobs/ProjJob.h"

#include <optional>
#include <string>

class TMainModel;
class TLammpsParam;

// The bash script of a local LAMMPS job: reads its variables from
// "lmp_conf.sh", runs "lmp -in lmp.in -log lmp.log" ("mpirun -n N" before it
// for N > 1), writes ".STATUS" (RUN, then END) and fails when LAMMPS did not
// reach the end of its input.
std::string LammpsJobScript();
// "USE_PROJ=", "EXTENDSIM=", the program and the process count, each value
// shell-quoted.
std::string LammpsJobConf(const std::string& program, int nProc, bool inProject);

// Fills folder with "input.zvm", "used.lmpset", "lmp.data", "lmp.in", the
// configuration and "run.sh". False after a message.
bool WriteLammpsJobFiles(const std::string& folder, const TMainModel& model, const TLammpsParam& param, int nProc,
                         bool inProject, RSaveProjResult& files);

// A new project job for the structure, named after its task.
std::optional<RProjJob> GenerateLammpsProjJob(TProj& proj, const TMainModel& model, const TLammpsParam& param,
                                              const RSpotJobSetting& setting);

// The results of a finished job folder: the final structure
// ("lmp_final.data", else "lmp.data") and the final thermo values of
// "lmp.log". False after a message.
bool ReadLammpsJobResults(const std::string& folder, TMainModel& model);
