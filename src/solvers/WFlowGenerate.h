#pragma once
#include "jobs/ProjJob.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TMainModel;

// Everything one workflow run needs besides the project and the structure.
struct RWFlowRequest {
    const RWFlowFamily* m_family = nullptr;
    std::vector<TCommonWFlowParam> m_steps;
    std::vector<TWFlowParamScan> m_scans; // empty: no scan
    RSpotJobSetting m_setting;
    std::string m_workDirInit; // the first step continues from this folder; empty: from nothing
    // Makes frame n (1-based) of the current animation the structure, for "%ZV_STRUCT%".
    std::function<bool(int frame, TMainModel& model)> m_selectFrame;
};

// The folders and jobs made: one job per scan point, one folder per step.
struct RWFlowGenerated {
    std::string m_settingFile;
    std::vector<RProjJob> m_jobs;                  // per point: its job and first folder
    std::vector<std::vector<std::string>> m_folders; // per point, per step: absolute paths
};

// The working folder a workflow continues from: workDir must name one of the
// project's folders, and its input structure replaces model. Its absolute
// path; empty after a message.
std::string LoadWFlowContinuation(const TProj& proj, const std::string& workDir, TMainModel& model);

// The carry-over commands of the sequential runner for the family's files.
std::string WFlowCarryCommands(const std::vector<RWFlowCarry>& carried);
// Writes the project's sequential runner from the template in the bin
// folder; false after a message.
bool SaveJobFiles(const TProj& proj, const RWFlowFamily& family, const std::string& templatePath);

// The step's values at a scan point: aliases replaced by the point's values.
TCommonWFlowParam ApplyScanPoint(const TCommonWFlowParam& step, const std::vector<TWFlowParamScan>& scans,
                                 int point);

// Writes the setting file, the runner, and every folder with its job entry
// (status "new") into the project, which is saved, before anything starts.
// A failure stops it after a message; folders already made stay.
std::optional<RWFlowGenerated> GenerateWFlow(TProj& proj, const TMainModel& model, RWFlowRequest request);
// Starts each point's job: on the setting's server profile, through the job
// manager when viaJM, else at once by the sequential runner. False after a
// message.
bool StartWFlow(const TProj& proj, const RWFlowGenerated& generated, const RSpotJobSetting& setting, bool viaJM);
