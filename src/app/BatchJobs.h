#pragma once
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"
#include "solvers/MopacResults.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;

// What the options of one command-line run share: the project of
// "-project", the job of "-run" and the results read back.
struct RBatchSession {
    std::optional<TProj> m_proj;
    std::optional<RProjJob> m_job;
    std::string m_solver; // of m_job
    std::string m_profile; // "-profile": the server the job of "-run" goes to
    std::string m_lammpsPreset; // "-lammpspreset": the preset of "-run lammps"
};

// "-profile NAME", "-lammpspreset NAME", "-run SOLVER", "-wait", "-mopac1", "-mopac2", "-mopac3"; false after a
// console message. Other options: nullopt.
std::optional<bool> RunJobOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                 RBatchSession& session);
