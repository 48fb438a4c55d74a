/*
 * Defines the MOPAC workflow family. Each task maps to the METHOD keyword it runs with. A step's
 * keywords start from the structure's default MOPAC parameters and are then overlaid either by the
 * hand-edited text or by the step's values and its task. The family carries opt-geom into the next
 * step's folder as opt-geom.old and ships three presets. It is built on the first call and shared
 * by every later one.
 */
#include "solvers/MopacJob.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"


namespace {

struct RMopacTask {
    const char* name;
    const char* code;
    const char* method; // the METHOD keyword the task runs with
};
// Scan has an empty method, so choosing it sets METHOD to an empty value.
constexpr RMopacTask kTasks[] = {
    {"Energy", "ENERGY", "1SCF"},          {"Optimize", "OPT", "EF"},
    {"IR", "IR", "FORCE"},                 {"Optimize(TS)", "OPTTS", "TS"},
    {"IRC(Forward)", "IRCF", "IRC=1"},     {"IRC(Reverse)", "IRCR", "IRC=-1"},
    {"Scan", "SCAN", ""},
};

TMopacParam MopacStepParam(const TMainModel& model, const TCommonWFlowParam& step)
{
    TMopacParam param = MopacJobParam(model);
    // Hand-edited text is parsed back into parameters here, so the job writer gets one parameter
    // set either way.
    if (step.IsRawModified()) {
        // Keywords edited by hand are taken as they stand, task included.
        param.SetFromKeyword(SplitWFlowLines(step.GetValStr("RAWPARAM")));
    } else {
        for (const std::string& key : step.SolverKeys()) param.SetVal(key, step.GetValStr(key));
        for (const RMopacTask& task : kTasks)
            if (step.GetValStr("TASK") == task.name) param.SetVal("METHOD", std::string(task.method));
    }
    return param;
}

std::string MopacStepText(const TMainModel& model, const TCommonWFlowParam& step)
{
    // Hand edits are dropped first, so the editor shows what the simple settings make.
    return WFlowLinesText(MopacStepParam(model, step.WithoutRawParam()).GetKeyword());
}

bool WriteMopacStep(const std::string& folder, const TMainModel& model, const TCommonWFlowParam& step,
                    bool continued, const RSpotJobSetting& setting, RSaveProjResult& files)
{
    const TMopacParam param = MopacStepParam(model, step);
    // The job's model is built by MopacJobModel from the structure and these parameters. Remote is
    // flagged when the setting is not local.
    return WriteMopacJobFiles(folder, MopacJobModel(model, param), param, true, files, !setting.IsLocal(), continued);
}

RWFlowFamily MakeFamily()
{
    RWFlowFamily family;
    family.m_solver = ERemoteSolver::SOLVER_MOPAC;
    family.m_name = "MOPAC";
    family.m_key = "mopac";
    family.m_extension = "zvpsmop";
    for (const RMopacTask& task : kTasks) family.m_tasks.push_back({task.name, task.code});
    family.m_carried = {{"opt-geom", "opt-geom.old", false}};
    family.m_newParam = [](const TMainModel& model) -> std::unique_ptr<TParamCommon> {
        return std::make_unique<TMopacParam>(MopacJobParam(model));
    };
    family.m_writeJob = WriteMopacStep;
    family.m_rawText = MopacStepText;
    // Preset steps with no number continue from the step before. IRC(Reverse) has 1, so it
    // continues from the Optimize(TS) step, not from IRC(Forward).
    family.m_presets = {{"Optimize+IR", {{"Optimize"}, {"IR"}}},
                        {"Optimize(TS)+IR", {{"Optimize(TS)"}, {"IR"}}},
                        {"Optimize(TS)+IRC", {{"Optimize(TS)"}, {"IRC(Forward)"}, {"IRC(Reverse)", 1}}}};
    return family;
}

} // namespace

const RWFlowFamily& MopacWFlowFamily()
{
    // This is a function-local static, so it is built on the first call and lives for the rest of
    // the program.
    static const RWFlowFamily family = MakeFamily();
    return family;
}
