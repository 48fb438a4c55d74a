#pragma once
#include "jobs/RemoteSolver.h"
#include "jobs/SpotJobSetting.h"
#include "jobs/WorkDirNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMainModel;
class TParamCommon;
class TCommonWFlowParam;

// A result file (or folder) a step leaves for the step that continues from
// it, and the name the next step reads it under.
struct RWFlowCarry {
    std::string m_from;
    std::string m_to;
    bool m_folder = false;
};

// A task a step can run and the code that names its working folder.
struct RWFlowTask {
    std::string m_name;
    std::string m_code;
};

// A step of a built-in preset: its task and the 1-based step it continues
// from (0: the one before).
struct RWFlowPresetStep {
    std::string m_task;
    int m_extendFrom = 0;
};

// A preset the solver ships; "Reset preset..." brings these back.
struct RWFlowPresetDefault {
    std::string m_name;
    std::vector<RWFlowPresetStep> m_steps;
};

// What differs from solver to solver in a workflow.
struct RWFlowFamily {
    ERemoteSolver m_solver = ERemoteSolver::SOLVER_OTHER;
    std::string m_name;      // shown in the window title
    std::string m_key;       // as given to -run
    std::string m_extension; // of the workflow setting file
    std::vector<RWFlowTask> m_tasks;
    std::vector<RWFlowCarry> m_carried;
    int m_maxSteps = 10;
    // The solver's keyword set for a structure.
    std::function<std::unique_ptr<TParamCommon>(const TMainModel&)> m_newParam;
    // Writes one step's job into folder: the structure, the step's values
    // (aliases already replaced), whether it continues from another step,
    // and where and on how many processes it runs. False after a message.
    // Empty for a solver whose jobs a workflow cannot set up yet.
    std::function<bool(const std::string& folder, const TMainModel&, const TCommonWFlowParam& step, bool continued,
                       const RSpotJobSetting& setting, RSaveProjResult&)>
        m_writeJob;

    // The keyword text the step's simple settings make, as the detailed
    // editor shows it. Empty for a solver without a keyword text.
    std::function<std::string(const TMainModel&, const TCommonWFlowParam& step)> m_rawText;
    std::vector<RWFlowPresetDefault> m_presets;

    std::vector<std::string> TaskNames() const;
    // The folder code of a task; "OTHERS" for one not in the table.
    std::string GetOptWorkDir(const std::string& task) const;
};

const RWFlowFamily& MopacWFlowFamily();
const RWFlowFamily& GaussianWFlowFamily();
const RWFlowFamily& QEWFlowFamily();
// By the solver key of -run ("mopac", "gaussian", "quantumespresso"); nullptr when none.
const RWFlowFamily* WFlowFamilyOf(const std::string& solverKey);
