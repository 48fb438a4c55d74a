/*
 * Defines the Gaussian workflow family. A task table maps each task to the route items it sets,
 * and the family's callbacks build a step's keywords from the structure's default parameters, the
 * step's own values and its task. When a job is written, hand-edited keywords replace that path.
 * The text for the detailed editor always shows what the simple settings make. A continued step
 * reads the opt-geom file carried over as opt-geom.old, so its FORMAT is forced to XYZ. The family
 * is built on the first call and shared by every later one.
 */
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/GaussianJob.h"
#include "solvers/GaussianParam.h"
#include "solvers/OutputText.h"
#include "solvers/WFlowFamily.h"
#include "solvers/WFlowParam.h"

#include <optional>

namespace {

// The route items a task sets; every other one of them is cleared.
struct RGaussianTask {
    // The task's name must equal the step's TASK value exactly; code names the step's working
    // folder.
    const char* name;
    const char* code;
    // An empty string clears that route item for the task, and a non-empty one goes through
    // TaskValue.
    const char* calcType;
    const char* freq;
    const char* nmr;
    const char* td;
};
// For example, "Optimize+IR" sets CALCTYPE to opt and FREQ to freq, and it clears NMR and TD.
constexpr RGaussianTask kTasks[] = {
    {"Energy", "ENERGY", "", "", "", ""},
    {"Optimize", "OPT", "opt", "", "", ""},
    {"IR", "IR", "", "freq", "", ""},
    {"IR+Raman", "IRRAMAN", "", "freq=raman", "", ""},
    {"IR+NMR", "IRNMR", "", "freq", "nmr", ""},
    {"TDDFT", "TDDFT", "", "", "", "td"},
    {"NMR", "NMR", "", "", "nmr", ""},
    {"Optimize(TS)", "OPTTS", "opt=(ts,noeigentest,calcfc)", "", "", ""},
    {"Optimize(TDDFT)", "OPTTDDFT", "opt", "", "", "td"},
    {"IRC(Forward)", "IRCF", "irc=(forward,maxpoint=20,stepsize=5,calcfc)", "", "", ""},
    {"IRC(Reverse)", "IRCR", "irc=(reverse,maxpoint=20,stepsize=5,calcfc)", "", "", ""},
    {"Optimize+IR", "OPT-IR", "opt", "freq", "", ""},
};

// A task asking for a plain keyword keeps the step's own options of it
// ("opt=tight", "td=(nstates=10)").
std::string TaskValue(const std::string& wanted, const std::string& own)
{
    // An empty wanted value clears the item, whatever the step set.
    if (wanted.empty()) return {};
    const bool plain = wanted.find('=') == std::string::npos;
    // The step's value is compared in lower case but kept as written. For example, wanted "opt"
    // with own "Opt=Tight" gives "Opt=Tight", while wanted "freq=raman" with own "freq" gives
    // "freq=raman".
    return plain && LowerCase(own).starts_with(wanted) ? own : wanted;
}

TGaussianParam GaussianStepParam(const TMainModel& model, const TCommonWFlowParam& step, bool continued)
{
    // The structure's default parameters come first, then each solver key is overwritten with the
    // step's value.
    TGaussianParam param = GaussianJobParam(model);
    for (const std::string& key : step.SolverKeys()) param.SetVal(key, step.GetValStr(key));
    for (const RGaussianTask& task : kTasks) {
        // Only the task whose name equals TASK applies. With an unknown task, the four route items
        // keep the step's values.
        if (step.GetValStr("TASK") != task.name) continue;
        for (const auto& [key, wanted] : {std::pair{"CALCTYPE", task.calcType}, std::pair{"FREQ", task.freq},
                                          std::pair{"NMR", task.nmr}, std::pair{"TD", task.td}})
            param.SetVal(key, TaskValue(wanted, param.GetValStr(key)));
    }
    // The carried geometry comes as Cartesian coordinates.
    if (continued) param.SetVal("FORMAT", std::string("XYZ"));
    return param;
}

std::string GaussianStepText(const TMainModel& model, const TCommonWFlowParam& step)
{
    // Hand edits are dropped and the step is treated as not continued, so the editor text never
    // has FORMAT forced to XYZ.
    return WFlowLinesText(GaussianStepParam(model, step.WithoutRawParam(), false).GetKeyword());
}

bool WriteGaussianStep(const std::string& folder, const TMainModel& model, const TCommonWFlowParam& step,
                       bool continued, const RSpotJobSetting& setting, RSaveProjResult& files)
{
    // This is a copy, so only this job's keyword lines change and the caller's model stays as it
    // was.
    TMainModel job = model;
    if (step.IsRawModified()) {
        // Keywords edited by hand are taken as they stand, task included.
        job.m_strList1 = SplitWFlowLines(step.GetValStr("RAWPARAM"));
        // Hand-edited lines without a route line are refused, and no files are written.
        if (!IsGaussianKeyword(job.m_strList1)) {
            ShowMessage("ERROR: The keywords edited in Details are not Gaussian's: they need a route line (#)",
                        EMsgType::Error);
            return false;
        }
    } else {
        job.m_strList1 = GaussianStepParam(model, step, continued).GetKeyword();
    }
    // Whether the run is remote (the setting is not local) and whether the step is continued are
    // passed to the writer as they stand.
    return WriteGaussianJobFiles(folder, job, true, files, !setting.IsLocal(), continued);
}

RWFlowFamily MakeFamily()
{
    RWFlowFamily family;
    family.m_solver = ERemoteSolver::SOLVER_G16;
    family.m_name = "Gaussian";
    family.m_key = "g16";
    family.m_extension = "zvpsgau";
    for (const RGaussianTask& task : kTasks) family.m_tasks.push_back({task.name, task.code});
    // The previous step's opt-geom, when present, is copied into the next step's folder as
    // opt-geom.old by the runner's carry commands.
    family.m_carried = {{"opt-geom", "opt-geom.old", false}};
    family.m_newParam = [](const TMainModel& model) -> std::unique_ptr<TParamCommon> {
        // The editor's keyword set is the structure's default Gaussian parameters, with no task
        // items applied.
        return std::make_unique<TGaussianParam>(GaussianJobParam(model));
    };
    family.m_writeJob = WriteGaussianStep;
    family.m_rawText = GaussianStepText;
    return family;
}

} // namespace

const RWFlowFamily& GaussianWFlowFamily()
{
    // This is a function-local static, so it is built on the first call, and the reference stays
    // valid for the rest of the program.
    static const RWFlowFamily family = MakeFamily();
    return family;
}
