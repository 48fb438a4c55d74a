#pragma once
#include "jobs/Proj.h"
#include "jobs/ProjJob.h"
#include "fileio/Json.h"
#include "solvers/MopacResults.h"
#include "solvers/WFlowGenerate.h"

#include <functional>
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
    std::string m_keywords; // "-keywords": the keyword text of the next "-run" of a keyword-text solver
    // "-workflow" and "-scan": the next "-run" makes a workflow of these steps.
    std::vector<std::string> m_workflowTasks;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_scans;
    std::string m_workflowPreset; // "-workflowpreset": the steps and scans of the user's preset
    std::string m_continueFrom;   // "-continue": the working folder the first step continues from
    std::optional<RWFlowGenerated> m_workflow;
    // After "-wait": each working folder of the workflow, for "-json".
    RJson m_workflowSteps = RJson::MakeArray();
    // Makes frame n (1-based) of the loaded animation the structure.
    std::function<bool(int, TMainModel&)> m_selectFrame;
};

// "-profile NAME", "-lammpspreset NAME", "-keywords FILE", "-workflow TASKS", "-scan KEY=V1,V2,...",
// "-workflowpreset NAME", "-continue WORKDIR", "-run SOLVER", "-wait",
// "-mopac1", "-mopac2", "-mopac3"; false after a console message. Other options: nullopt.
std::optional<bool> RunJobOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                 RBatchSession& session);

// Adds "steps" (name, status, final energy of each working folder of the
// workflow waited for) to a -json document.
void AddWorkflowJson(const RBatchSession& session, RJson& doc);
