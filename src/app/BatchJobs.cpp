/*
 * Handles the job options of the command line. Options such as -profile, -keywords, -workflow,
 * -scan, -workflowpreset and -continue only record settings in RBatchSession, and most of them are
 * refused once a job exists. -run checks how they combine, generates a single project job or a
 * workflow, and starts it locally or on a server profile. -wait blocks on that job or on every
 * workflow job and reads the results into the structure. The -mopac options write, run or read
 * MOPAC files beside the structure file, and -transfer runs a copy script on a server.
 * RunJobOption returns nullopt for any option it does not handle.
 */
#include "app/BatchJobs.h"
#include "animation/TrajReaders.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "jobs/RemoteJobStart.h"
#include "jobs/RemoteProfileFile.h"
#include "jobs/RemoteSession.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/NumberText.h"
#include "solvers/GaussianJob.h"
#include "solvers/GaussianOut.h"
#include "solvers/LammpsJob.h"
#include "solvers/LammpsParam.h"
#include "solvers/MopacFile.h"
#include "solvers/MopacJob.h"
#include "solvers/MopacOutput.h"
#include "solvers/MopacParam.h"
#include "solvers/GamessJob.h"
#include "solvers/KeywordJob.h"
#include "solvers/NWChemJob.h"
#include "solvers/QEJob.h"
#include "solvers/WFlowPreset.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A job waits at most a day; a MOPAC run beside the structure as long.
constexpr int kWaitSeconds = 24 * 3600;

void Console(const std::string& line) { TEnv::WritelnConsole(line); }

// A structure whose atoms do not match is left as it is, but the results are stored all the same,
// so this returns true every time.
bool TakeResults(const RMopacResults& prop, TMainModel& model)
{
    if (!prop.ApplyTo(model)) Console("WARNING: the atoms of the results do not match the structure; it is kept");
    if (prop.m_heatOfFormation)
        Console("FINAL HEAT OF FORMATION = " + std::to_string(*prop.m_heatOfFormation) + " KCAL/MOL");
    model.m_pCalcResult = std::make_shared<RCalcResult>(prop.ToCalcResult());
    return true;
}

// The solvers of -run whose input is a keyword text ("-keywords FILE").
const RSolverFamilyMember* KeywordSolver(const std::string& solver)
{
    // An empty name gives null without a lookup; callers treat a non-null result as "this is a
    // keyword solver".
    return solver.empty() ? nullptr : SolverFamilyMemberOf(SolverFromKey(solver));
}

std::string RunSolverNames()
{
    // The five built-in solvers come first, followed by the key of each keyword-family member.
    std::string names = "mopac, quantumespresso, lammps, nwchem, gamess";
    for (const RSolverFamilyMember& member : SolverFamily()) names += ", " + std::string(SolverKey(member.m_solver));
    return names;
}

std::optional<RProjJob> GenerateJob(const std::string& solver, const TMainModel& model, RBatchSession& session,
                                    const RSpotJobSetting& setting)
{
    // Keyword solvers are checked first. A keyword text that cannot be read yields no job, and
    // every branch dereferences session.m_proj, which RunSolver has already checked.
    if (const RSolverFamilyMember* member = KeywordSolver(solver)) {
        const std::optional<std::vector<std::string>> keyword = ReadFamilyKeyword(*member, session.m_keywords);
        if (!keyword) return std::nullopt;
        return GenerateKeywordProjJob(*session.m_proj, model, *member, *keyword, setting);
    }
    if (solver == "mopac") return GenerateMopacProjJob(*session.m_proj, model, setting);
    if (solver == "quantumespresso") return GenerateQEProjJob(*session.m_proj, model, setting);
    if (solver == "nwchem") return GenerateNWChemProjJob(*session.m_proj, model, setting);
    if (solver == "gamess") return GenerateGamessProjJob(*session.m_proj, model, setting);
    // The defaults, or the preset of "-lammpspreset".
    TLammpsParam param;
    // With no preset the default parameters are used; a named preset that fails to apply yields no
    // job.
    if (!session.m_lammpsPreset.empty() && !ApplyLammpsPreset(LammpsPresetPath(), session.m_lammpsPreset, param))
        return std::nullopt;
    return GenerateLammpsProjJob(*session.m_proj, model, param, setting);
}

// The final structure and thermo values, and how many frames "lmp.dump" holds.
bool TakeLammpsResults(const std::string& folder, TMainModel& model)
{
    if (!ReadLammpsJobResults(folder, model)) return false;
    // This copy dereferences m_pCalcResult, which it relies on ReadLammpsJobResults having set.
    RCalcResult result = *model.m_pCalcResult;
    TTraj traj;
    const std::string dump = (fs::path(folder) / kLammpsJobDump).string();
    std::error_code ec;
    // The frame count is filled in only when the dump exists and reads cleanly; otherwise the
    // result keeps whatever count it already had.
    if (fs::is_regular_file(dump, ec) && ReadTrajectory(dump, traj).Ok()) result.frames = traj.GetNframe();
    std::string line;
    for (const auto& [column, value] : result.thermo)
        line += (line.empty() ? "" : "  ") + column + " " + FormatShortest(value);
    Console("Final thermo (" + result.thermoEnergyUnit + "): " + line);
    model.m_pCalcResult = std::make_shared<RCalcResult>(std::move(result));
    return true;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    // Items are separated by ", "; an empty list gives "".
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The steps of -workflow, every one taking the alias of each -scan keyword.
std::optional<std::vector<TCommonWFlowParam>> WorkflowSteps(const RWFlowFamily& family, const TMainModel& model,
                                                            const RBatchSession& session,
                                                            const std::vector<TWFlowParamScan>& scans)
{
    const std::unique_ptr<TParamCommon> param = family.m_newParam(model);
    const TCommonWFlowParam prototype(*param, family.TaskNames());
    const std::vector<std::string> tasks = family.TaskNames();
    std::vector<TCommonWFlowParam> steps;
    for (const std::string& task : session.m_workflowTasks) {
        // One unknown task fails the whole workflow before any step is used.
        if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) {
            Console("ERROR: " + task + " is not a " + family.m_name + " task (" + Joined(tasks) + ")");
            return std::nullopt;
        }
        // Each step starts as a copy of the family's defaults, with TASK set to the task name.
        steps.push_back(prototype);
        steps.back().SetVal("TASK", task);
        for (const TWFlowParamScan& scan : scans) {
            // The structure scan changes the input geometry, not a solver keyword, so it sets no
            // value here.
            if (scan.GetKeyword() == kWFlowScanStruct) continue;
            const auto& keys = prototype.SolverKeys();
            if (std::find(keys.begin(), keys.end(), scan.GetKeyword()) == keys.end()) {
                Console("ERROR: -scan " + scan.GetKeyword() + ": not a " + family.m_name + " keyword");
                return std::nullopt;
            }
            // The keyword holds the scan's alias, not a value; each scanned value is put in for it
            // later.
            steps.back().SetVal(scan.GetKeyword(), scan.GetAlias());
        }
    }
    return steps;
}

// The steps and scans of the user's preset of -workflowpreset.
std::optional<RWFlowSet> PresetSteps(const RWFlowFamily& family, const TMainModel& model, const std::string& name)
{
    TWFlowPresetFile presets(TWFlowPresetFile::PathIn(TEnv::GetUserPrefPath(), family), family,
                             TCommonWFlowParam(*family.m_newParam(model), family.TaskNames()));
    if (!presets.Load()) return std::nullopt;
    const int index = presets.IndexOf(name);
    if (index < 0) {
        Console("ERROR: " + name + " is not a " + family.m_name + " workflow preset (" + Joined(presets.Names()) + ")");
        return std::nullopt;
    }
    RWFlowSet set = presets.Presets()[static_cast<size_t>(index)].m_set;
    // Scans stored with the preset but switched off are dropped, so they add no jobs.
    if (!set.m_scanOn) set.m_scans.clear();
    return set;
}

bool RunWorkflow(const std::string& solver, const TMainModel& screen, RBatchSession& session,
                 const RSpotJobSetting& setting)
{
    const RWFlowFamily* family = WFlowFamilyOf(solver);
    if (!family) {
        Console("ERROR: -workflow has no steps for the solver " + solver);
        return false;
    }
    RWFlowRequest request;
    request.m_family = family;
    request.m_setting = setting;
    request.m_selectFrame = session.m_selectFrame;
    // The structure is copied so that loading a continuation does not change the one on screen.
    TMainModel model = screen;
    if (!session.m_continueFrom.empty()) {
        request.m_workDirInit = LoadWFlowContinuation(*session.m_proj, session.m_continueFrom, model);
        if (request.m_workDirInit.empty()) return false;
    }
    if (!session.m_workflowPreset.empty()) {
        std::optional<RWFlowSet> preset = PresetSteps(*family, model, session.m_workflowPreset);
        if (!preset) return false;
        request.m_steps = std::move(preset->m_steps);
        request.m_scans = std::move(preset->m_scans);
    } else {
        for (const auto& [key, values] : session.m_scans)
            request.m_scans.emplace_back(key, values, static_cast<int>(request.m_scans.size()) + 1);
        std::optional<std::vector<TCommonWFlowParam>> steps = WorkflowSteps(*family, model, session, request.m_scans);
        if (!steps) return false;
        request.m_steps = std::move(*steps);
    }
    std::optional<RWFlowGenerated> generated = GenerateWFlow(*session.m_proj, model, std::move(request));
    if (!generated || !StartWFlow(*session.m_proj, *generated, setting, true)) return false;
    Console("Wrote " + generated->m_settingFile);
    for (const RProjJob& job : generated->m_jobs) Console("Queued " + job.m_jobName + " from " + job.m_workDir);
    // Storing the last job gives -wait a target, and m_workflow set here sends -wait through
    // WaitWorkflow.
    session.m_job = generated->m_jobs.back();
    session.m_solver = solver;
    session.m_workflow = std::move(generated);
    return true;
}

bool RunSolver(const std::string& solver, TMainModel& model, RBatchSession& session)
{
    // Gaussian and any other workflow-only family pass only when workflow options were given.
    const bool workflow = !session.m_workflowTasks.empty() || !session.m_workflowPreset.empty();
    // Gaussian runs only as workflow steps from here.
    if (solver != "mopac" && solver != "quantumespresso" && solver != "lammps" && solver != "nwchem" &&
        solver != "gamess" && !KeywordSolver(solver) && !(workflow && WFlowFamilyOf(solver))) {
        Console("ERROR: -run supports the solvers " + RunSolverNames() + ", not " + solver);
        return false;
    }
    if (!session.m_proj) {
        Console("ERROR: -run needs a project: give -project FILE.zvpj before it");
        return false;
    }
    RSpotJobSetting setting;
    setting.m_Result = session.m_profile.empty() ? EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_LOCAL
                                                 : EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE;
    setting.m_sProfile = session.m_profile;
    setting.m_sSolver = solver;
    // For a remote run, the profile must exist before anything is generated, so a misspelt profile
    // leaves no job in the project.
    if (!setting.IsLocal()) {
        const std::optional<std::vector<TRemoteProfile>> profiles = ReadUserProfiles();
        if (!profiles) return false;
        if (!GetProfileFromName(*profiles, session.m_profile)) {
            Console("ERROR: Could not get remote profile " + session.m_profile);
            return false;
        }
    }
    if (workflow) return RunWorkflow(solver, model, session, setting);
    const std::optional<RProjJob> job = GenerateJob(solver, model, session, setting);
    if (!job) return false;
    // A local run starts with the setting's process count; a remote run goes through the profile.
    const bool started = setting.IsLocal() ? StartProjJob(*session.m_proj, *job, setting.m_nProc, true)
                                           : RunRemoteJob(*session.m_proj, *job, setting);
    if (!started) return false;
    Console("Queued " + job->m_jobName + " in " + job->m_workDir +
            (setting.IsLocal() ? std::string() : " for the server profile " + session.m_profile));
    session.m_job = job;
    session.m_solver = solver;
    return true;
}

std::optional<std::string> WaitJob(const RBatchSession& session, const RProjJob& job)
{
    // Waits on the project file for up to a day; a timeout gives nullopt, and any other final
    // state is printed and returned.
    const std::optional<std::string> state = WaitProjJob(session.m_proj->GetFileProj(), job.m_jobName, kWaitSeconds);
    if (!state) {
        Console("ERROR: " + job.m_jobName + " did not end in time");
        return std::nullopt;
    }
    Console(job.m_jobName + ": " + *state);
    return state;
}

// The results of a job folder into the structure.
bool ReadResults(const std::string& solver, const std::string& folder, TMainModel& model)
{
    if (solver == "quantumespresso") return ReadQEJobResults(folder, model);
    if (solver == "lammps") return TakeLammpsResults(folder, model);
    if (solver == "nwchem") return ReadNWChemJobResults(folder, model);
    if (solver == "gamess") return ReadGamessJobResults(folder, model);
    if (solver == "g16") return ReadJobOutput(folder, kGaussianJobOutput, ReadGaussianOutputFile, model);
    // MOPAC has no branch of its own, so any solver not listed above is read as MOPAC.
    if (const RSolverFamilyMember* member = KeywordSolver(solver)) return ReadKeywordJobResults(folder, *member, model);
    RMopacResults prop;
    if (!ReadMopacJobResults(folder, prop)) return false;
    return TakeResults(prop, model);
}

// The results of one finished workflow step; empty when they cannot be read.
RCalcResult StepResult(const std::string& solver, const std::string& folder)
{
    if (solver == "mopac") {
        RMopacResults prop;
        // MOPAC results are read without a structure; the other solvers read into a scratch model,
        // so the caller's structure stays untouched.
        return ReadMopacJobResults(folder, prop) ? prop.ToCalcResult() : RCalcResult();
    }
    TMainModel model;
    if (!ReadResults(solver, folder, model) || !model.m_pCalcResult) return {};
    return *model.m_pCalcResult;
}

// Each folder of the workflow into session.m_workflowSteps; the last one's
// results into the structure.
bool WaitWorkflow(TMainModel& model, RBatchSession& session)
{
    bool ended = true;
    for (const RProjJob& job : session.m_workflow->m_jobs) {
        // Every job is waited for in turn; a timeout stops at once, and any other state just
        // clears ended unless it is "end".
        const std::optional<std::string> state = WaitJob(session, job);
        if (!state) return false;
        ended = ended && *state == "end";
    }
    TProj& proj = *session.m_proj;
    // The project file is read again to pick up the statuses that the jobs wrote.
    proj.ReadFile(proj.GetFileProj());
    session.m_workflowSteps = RJson::MakeArray();
    for (const std::vector<std::string>& folders : session.m_workflow->m_folders)
        for (const std::string& folder : folders) {
            RJson step = RJson::MakeObject();
            step.Set("name", fs::path(folder).filename().string());
            const std::string status = proj.GetStatus(folder);
            step.Set("status", status);
            const RCalcResult result = status == "end" ? StepResult(session.m_solver, folder) : RCalcResult();
            // final_energy is JSON null when missing; heat_of_formation is left out when missing.
            step.Set("final_energy", result.finalEnergy ? RJson(*result.finalEnergy) : RJson());
            if (result.heatOfFormation) step.Set("heat_of_formation", *result.heatOfFormation);
            session.m_workflowSteps.Append(std::move(step));
        }
    const std::string& last = session.m_workflow->m_folders.back().back();
    // Only the last step is read into the structure, and only when it ended; a read failure then
    // fails -wait.
    if (proj.GetStatus(last) == "end" && !ReadResults(session.m_solver, last, model)) return false;
    return ended;
}

bool Wait(TMainModel& model, RBatchSession& session)
{
    if (!session.m_job) {
        Console("ERROR: -wait needs a job started by -run");
        return false;
    }
    if (session.m_workflow) return WaitWorkflow(model, session);
    const std::optional<std::string> state = WaitJob(session, *session.m_job);
    if (!state) return false;
    // The project is reloaded before the results are read, and -wait succeeds only when the state
    // is "end".
    session.m_proj->ReadFile(session.m_proj->GetFileProj());
    if (!ReadResults(session.m_solver, session.m_job->m_workDir, model)) return false;
    return *state == "end";
}

// "KEY=V1,V2,...": the keyword and its values.
bool AddScan(const std::string& arg, RBatchSession& session)
{
    const size_t eq = arg.find('=');
    std::vector<std::string> values;
    // The loop runs only when there is an "=". "CHARGE=0,1" gives {"0","1"}, "A=" gives {""}, "A"
    // gives no values.
    for (size_t at = eq == std::string::npos ? arg.size() : eq + 1; at <= arg.size() && eq != std::string::npos;) {
        const size_t comma = std::min(arg.find(',', at), arg.size());
        values.push_back(arg.substr(at, comma - at));
        at = comma + 1;
    }
    std::vector<TWFlowParamScan> scans;
    // The new scan is checked together with the earlier ones; every index is 1 because only the
    // keywords and values are checked.
    for (const auto& [key, known] : session.m_scans) scans.emplace_back(key, known, 1);
    scans.emplace_back(eq == std::string::npos ? arg : arg.substr(0, eq), values, 1);
    if (const std::string problem = CheckWFlowScans(scans); !problem.empty()) {
        Console("ERROR: -scan " + arg + ": " + problem);
        return false;
    }
    session.m_scans.emplace_back(scans.back().GetKeyword(), values);
    return true;
}

std::vector<std::string> SplitTasks(const std::string& text)
{
    std::vector<std::string> tasks;
    // Splits on commas and keeps empty parts: "opt,freq" gives {"opt","freq"}, "" gives {""}, "a,"
    // gives {"a",""}.
    for (size_t at = 0; at <= text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        tasks.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return tasks;
}

// The structure's MOPAC input "<name>.dat" beside it, written with the
// default keywords when it holds none.
std::optional<std::string> WriteInputBeside(const TMainModel& model)
{
    if (model.GetFilePath().empty()) {
        Console("ERROR: the structure has no file to write the MOPAC input beside");
        return std::nullopt;
    }
    // The default keywords and any Z-matrix go into a copy, so the structure itself is never
    // changed.
    TMainModel job = model;
    if (job.m_strList1.empty()) job.m_strList1 = GetMopacInitialKeyword();
    TMopacParam param;
    param.SetFromKeyword(job.m_strList1);
    if (param.GetValStr("FORMAT") == "%ZV_ZMAT%" && !job.HasCompleteZMatrix()) job.XYZToZMatrixAll(false);
    // "/x/benzene.mol" becomes "/x/benzene.dat".
    const std::string path = fs::path(model.GetFilePath()).replace_extension(".dat").string();
    if (!SaveMopac(path, job)) return std::nullopt;
    Console("Wrote " + path);
    return path;
}

bool RunMopacBeside(TMainModel& model)
{
    const std::optional<std::string> input = WriteInputBeside(model);
    if (!input) return false;
    std::string program = TProgramPath::GetMopac(1);
    // With no configured path, the bare program name is run.
    if (program.empty()) program = "mopac";
    int exitCode = -1;
    if (RunProcessArgv({program, *input}, kWaitSeconds * 1000, "MOPAC", 0, exitCode) != RUNPROCESS_FINISHED) {
        Console("ERROR: MOPAC (" + program + ") could not be run");
        return false;
    }
    RMopacResults prop;
    // The output is read from the ".out" beside the input; the option succeeds only when MOPAC
    // ended normally.
    if (!ReadMopacOut(fs::path(*input).replace_extension(".out").string(), prop)) return false;
    TakeResults(prop, model);
    return prop.m_bNormalTermination;
}

bool ReadJobFolder(TMainModel& model)
{
    // The results are read from the folder that holds the structure file.
    const std::string folder = fs::path(model.GetFilePath()).parent_path().string();
    RMopacResults prop;
    if (!ReadMopacJobResults(folder, prop)) return false;
    return TakeResults(prop, model);
}

// Status lines are shown once each, not for every block of a file.
bool RunTransferScript(const std::string& file, const RBatchSession& session)
{
    if (session.m_profile.empty()) {
        Console("ERROR: -transfer needs the server profile: give -profile NAME before it");
        return false;
    }
    const std::optional<std::vector<TRemoteProfile>> profiles = ReadUserProfiles();
    if (!profiles) return false;
    const std::optional<TRemoteProfile> profile = GetProfileFromName(*profiles, session.m_profile);
    if (!profile) {
        Console("ERROR: Could not get remote profile " + session.m_profile);
        return false;
    }
    std::string script;
    if (!ReadWholeFile(file, script)) {
        Console("ERROR: Cannot read the transfer script " + file);
        return false;
    }
    TRemoteSession remote(*profile);
    std::string shown;
    const bool ok = remote.SCP_SFTP(script, [&shown](const std::string& status, long long, long long) {
        // Only a status that differs from the last one shown is printed, so a repeated status is
        // printed once.
        if (status != shown) Console(shown = status);
    });
    // On failure the session's last error is printed in place of "(done.)".
    Console(ok ? "(done.)" : remote.GetLastError());
    return ok;
}

} // namespace

std::optional<bool> RunJobOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                 RBatchSession& session)
{
    if (option == "-profile") {
        // Once -run has made a job, later settings of this kind would not reach it, so they are
        // refused.
        if (session.m_job) {
            Console("ERROR: -profile must come before the -run it applies to");
            return false;
        }
        session.m_profile = args.front();
        return true;
    }
    if (option == "-lammpspreset") {
        // A preset name is recorded only after it has applied cleanly.
        TLammpsParam param; // checked now, so that a wrong name fails here rather than at -run
        if (!ApplyLammpsPreset(LammpsPresetPath(), args.front(), param)) return false;
        session.m_lammpsPreset = args.front();
        return true;
    }
    if (option == "-keywords") {
        if (session.m_job) {
            Console("ERROR: -keywords must come before the -run it applies to");
            return false;
        }
        session.m_keywords = args.front();
        return true;
    }
    if (option == "-workflow" || option == "-scan" || option == "-workflowpreset" || option == "-continue") {
        if (session.m_job) {
            Console("ERROR: " + option + " must come before the -run it applies to");
            return false;
        }
        if (option == "-scan") return AddScan(args.front(), session);
        if (option == "-workflowpreset") session.m_workflowPreset = args.front();
        else if (option == "-continue") session.m_continueFrom = args.front();
        else session.m_workflowTasks = SplitTasks(args.front());
        return true;
    }
    if (option == "-run") {
        // These combinations are checked before anything is generated: scans need -workflow,
        // -workflow and -workflowpreset exclude each other, and -continue needs one of the two.
        if (!session.m_scans.empty() && session.m_workflowTasks.empty()) {
            Console("ERROR: -scan needs -workflow");
            return false;
        }
        if (!session.m_workflowTasks.empty() && !session.m_workflowPreset.empty()) {
            Console("ERROR: -workflow and -workflowpreset cannot be used together");
            return false;
        }
        if (!session.m_continueFrom.empty() && session.m_workflowTasks.empty() && session.m_workflowPreset.empty()) {
            Console("ERROR: -continue needs -workflow or -workflowpreset");
            return false;
        }
        return RunSolver(args.front(), model, session);
    }
    if (option == "-wait") return Wait(model, session);
    if (option == "-transfer") return RunTransferScript(args.front(), session);
    if (option == "-mopac1") return WriteInputBeside(model).has_value();
    if (option == "-mopac2") return RunMopacBeside(model);
    if (option == "-mopac3") return ReadJobFolder(model);
    // nullopt tells the caller that this option belongs elsewhere.
    return std::nullopt;
}

void AddWorkflowJson(const RBatchSession& session, RJson& doc)
{
    // "steps" is added only for a workflow run; it holds the array that -wait fills in.
    if (session.m_workflow) doc.Set("steps", session.m_workflowSteps);
}
