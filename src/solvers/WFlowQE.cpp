#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/QEJob.h"
#include "solvers/QEParams.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"


namespace {

// A task's pw.x (or cp.x) calculation and the dynamics it runs with; no
// calculation for a task that needs a program the jobs do not run.
struct RQETask {
    const char* name;
    const char* code;
    const char* calculation;
    const char* ionDynamics;
    const char* cellDynamics;
};
constexpr RQETask kTasks[] = {
    {"Energy", "ENERGY", "scf", "", ""},
    {"Optimize(Atom)", "OPT", "relax", "bfgs", ""},
    {"Optimize(Atom&Cell)", "OPT", "vc-relax", "bfgs", "bfgs"},
    // Damped (quick-min) ions, and Wentzcovitch's damped cell dynamics.
    {"Damp(Atom)", "OPT", "relax", "damp", ""},
    {"Damp(Atom&Cell)", "OPT", "vc-relax", "damp", "damp-w"},
    {"BOMD", "BOMD", "md", "verlet", ""},
    {"CPMD", "CPMD", "cp", "verlet", ""},
    {"DFPT(Gamma)", "DFPTGAM", nullptr, "", ""},
    {"DFPT(Dispersion)", "DFPTDISP", nullptr, "", ""},
};

const RQETask* FindTask(const std::string& name)
{
    for (const RQETask& task : kTasks)
        if (name == task.name) return &task;
    return nullptr;
}

TQEParams QEStepParam(const TMainModel& model, const TCommonWFlowParam& step)
{
    TQEParams param = QEKeywordParam(model);
    for (const std::string& key : step.SolverKeys()) param.SetVal(key, step.GetValStr(key));
    const RQETask* task = FindTask(step.GetValStr("TASK"));
    if (task && task->calculation) {
        param.SetVal("TASK", std::string(task->calculation));
        param.SetVal("IONDYNAMICS", std::string(*task->ionDynamics ? task->ionDynamics : "bfgs"));
        if (*task->cellDynamics) param.SetVal("CELLDYNAMICS", std::string(task->cellDynamics));
    }
    return param;
}

std::string QEStepText(const TMainModel& model, const TCommonWFlowParam& step)
{
    return WFlowLinesText(QEStepParam(model, step.WithoutRawParam()).GetKeyword());
}

// The keyword set and text a step runs: edited by hand the text stands as
// it is, task included, with the species of the structure's own set; false
// after a message when it cannot run.
bool QEStepKeyword(const TMainModel& model, const TCommonWFlowParam& step, TQEParams& param,
                   std::vector<std::string>& keyword)
{
    if (step.IsRawModified()) {
        keyword = SplitWFlowLines(step.GetValStr("RAWPARAM"));
        if (!IsQEKeyword(keyword)) {
            ShowMessage("ERROR: The keywords edited in Details are not pw.x's: they need a &control namelist and the "
                        "%ZV_COORD% line",
                        EMsgType::Error);
            return false;
        }
        param.AssignChild(QEKeywordParam(model));
        param.SetFromKeyword(keyword);
        return true;
    }
    const std::string task = step.GetValStr("TASK");
    const RQETask* known = FindTask(task);
    if (!known || !known->calculation) {
        ShowMessage("ERROR: A Quantum ESPRESSO workflow cannot run " + task +
                        " steps: only pw.x and cp.x calculations are supported",
                    EMsgType::Error);
        return false;
    }
    param.AssignChild(QEStepParam(model, step));
    return true;
}

bool WriteQEStep(const std::string& folder, const TMainModel& model, const TCommonWFlowParam& step, bool continued,
                 const RSpotJobSetting& setting, RSaveProjResult& files)
{
    if (!model.m_Cell.m_bExist) {
        ShowMessage("Create simulation cell before saving input file for QE", EMsgType::Error);
        return false;
    }
    TQEParams param;
    std::vector<std::string> keyword;
    if (!QEStepKeyword(model, step, param, keyword) || !CompleteQEJobKeyword(model, param, keyword)) return false;
    // The structure keeps its own keywords, species included, for a later
    // workflow continuing from this folder.
    return WriteQEJobFiles(folder, model, param, keyword, setting.m_nProc, true, files, continued);
}

RWFlowFamily MakeFamily()
{
    RWFlowFamily family;
    family.m_solver = ERemoteSolver::SOLVER_QE;
    family.m_name = "Quantum ESPRESSO";
    family.m_key = "quantumespresso";
    family.m_extension = "zvpsqe";
    for (const RQETask& task : kTasks) family.m_tasks.push_back({task.name, task.code});
    // The next step starts from the last geometry this output printed.
    family.m_carried = {{TQEParams::kOutputName, "prev.pwout", false}};
    family.m_newParam = [](const TMainModel& model) -> std::unique_ptr<TParamCommon> {
        return std::make_unique<TQEParams>(QEKeywordParam(model));
    };
    family.m_writeJob = WriteQEStep;
    family.m_rawText = QEStepText;
    return family;
}

} // namespace

const RWFlowFamily& QEWFlowFamily()
{
    static const RWFlowFamily family = MakeFamily();
    return family;
}
