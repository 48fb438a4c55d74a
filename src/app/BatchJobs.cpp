#include "app/BatchJobs.h"
#include "animation/TrajReaders.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ProgramPath.h"
#include "jobs/RemoteJobStart.h"
#include "jobs/RemoteProfileFile.h"
#include "model/MainModel.h"
#include "model/NumberText.h"
#include "solvers/LammpsJob.h"
#include "solvers/LammpsParam.h"
#include "solvers/MopacFile.h"
#include "solvers/MopacJob.h"
#include "solvers/MopacOutput.h"
#include "solvers/MopacParam.h"
#include "solvers/NWChemJob.h"
#include "solvers/QEJob.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A job waits at most a day; a MOPAC run beside the structure as long.
constexpr int kWaitSeconds = 24 * 3600;

void Console(const std::string& line) { TEnv::WritelnConsole(line); }

bool TakeResults(const RMopacResults& prop, TMainModel& model)
{
    if (!prop.ApplyTo(model)) Console("WARNING: the atoms of the results do not match the structure; it is kept");
    if (prop.m_heatOfFormation)
        Console("FINAL HEAT OF FORMATION = " + std::to_string(*prop.m_heatOfFormation) + " KCAL/MOL");
    model.m_pCalcResult = std::make_shared<RCalcResult>(prop.ToCalcResult());
    return true;
}

std::optional<RProjJob> GenerateJob(const std::string& solver, const TMainModel& model, RBatchSession& session,
                                    const RSpotJobSetting& setting)
{
    if (solver == "mopac") return GenerateMopacProjJob(*session.m_proj, model, setting);
    if (solver == "quantumespresso") return GenerateQEProjJob(*session.m_proj, model, setting);
    if (solver == "nwchem") return GenerateNWChemProjJob(*session.m_proj, model, setting);
    // The defaults, or the preset of "-lammpspreset".
    TLammpsParam param;
    if (!session.m_lammpsPreset.empty() && !ApplyLammpsPreset(LammpsPresetPath(), session.m_lammpsPreset, param))
        return std::nullopt;
    return GenerateLammpsProjJob(*session.m_proj, model, param, setting);
}

// The final structure and thermo values, and how many frames "lmp.dump" holds.
bool TakeLammpsResults(const std::string& folder, TMainModel& model)
{
    if (!ReadLammpsJobResults(folder, model)) return false;
    RCalcResult result = *model.m_pCalcResult;
    TTraj traj;
    const std::string dump = (fs::path(folder) / kLammpsJobDump).string();
    std::error_code ec;
    if (fs::is_regular_file(dump, ec) && ReadTrajectory(dump, traj).Ok()) result.frames = traj.GetNframe();
    std::string line;
    for (const auto& [column, value] : result.thermo)
        line += (line.empty() ? "" : "  ") + column + " " + FormatShortest(value);
    Console("Final thermo (" + result.thermoEnergyUnit + "): " + line);
    model.m_pCalcResult = std::make_shared<RCalcResult>(std::move(result));
    return true;
}

bool RunSolver(const std::string& solver, TMainModel& model, RBatchSession& session)
{
    if (solver != "mopac" && solver != "quantumespresso" && solver != "lammps" && solver != "nwchem") {
        Console("ERROR: -run supports the solvers mopac, quantumespresso, lammps and nwchem, not " + solver);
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
    if (!setting.IsLocal()) {
        const std::optional<std::vector<TRemoteProfile>> profiles = ReadUserProfiles();
        if (!profiles) return false;
        if (!GetProfileFromName(*profiles, session.m_profile)) {
            Console("ERROR: Could not get remote profile " + session.m_profile);
            return false;
        }
    }
    const std::optional<RProjJob> job = GenerateJob(solver, model, session, setting);
    if (!job) return false;
    const bool started = setting.IsLocal() ? StartProjJob(*session.m_proj, *job, setting.m_nProc, true)
                                           : RunRemoteJob(*session.m_proj, *job, setting);
    if (!started) return false;
    Console("Queued " + job->m_jobName + " in " + job->m_workDir +
            (setting.IsLocal() ? std::string() : " for the server profile " + session.m_profile));
    session.m_job = job;
    session.m_solver = solver;
    return true;
}

bool Wait(TMainModel& model, RBatchSession& session)
{
    if (!session.m_job) {
        Console("ERROR: -wait needs a job started by -run");
        return false;
    }
    const std::optional<std::string> state =
        WaitProjJob(session.m_proj->GetFileProj(), session.m_job->m_jobName, kWaitSeconds);
    if (!state) {
        Console("ERROR: " + session.m_job->m_jobName + " did not end in time");
        return false;
    }
    Console(session.m_job->m_jobName + ": " + *state);
    session.m_proj->ReadFile(session.m_proj->GetFileProj());
    if (session.m_solver == "quantumespresso" || session.m_solver == "nwchem") {
        const bool read = session.m_solver == "nwchem" ? ReadNWChemJobResults(session.m_job->m_workDir, model)
                                                       : ReadQEJobResults(session.m_job->m_workDir, model);
        return read && *state == "end";
    }
    if (session.m_solver == "lammps") return TakeLammpsResults(session.m_job->m_workDir, model) && *state == "end";
    RMopacResults prop;
    if (!ReadMopacJobResults(session.m_job->m_workDir, prop)) return false;
    TakeResults(prop, model);
    return *state == "end";
}

// The structure's MOPAC input "<name>.dat" beside it, written with the
// default keywords when it holds none.
std::optional<std::string> WriteInputBeside(const TMainModel& model)
{
    if (model.GetFilePath().empty()) {
        Console("ERROR: the structure has no file to write the MOPAC input beside");
        return std::nullopt;
    }
    TMainModel job = model;
    if (job.m_strList1.empty()) job.m_strList1 = GetMopacInitialKeyword();
    TMopacParam param;
    param.SetFromKeyword(job.m_strList1);
    if (param.GetValStr("FORMAT") == "%ZV_ZMAT%" && !job.HasCompleteZMatrix()) job.XYZToZMatrixAll(false);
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
    if (program.empty()) program = "mopac";
    int exitCode = -1;
    if (RunProcessArgv({program, *input}, kWaitSeconds * 1000, "MOPAC", 0, exitCode) != RUNPROCESS_FINISHED) {
        Console("ERROR: MOPAC (" + program + ") could not be run");
        return false;
    }
    RMopacResults prop;
    if (!ReadMopacOut(fs::path(*input).replace_extension(".out").string(), prop)) return false;
    TakeResults(prop, model);
    return prop.m_bNormalTermination;
}

bool ReadJobFolder(TMainModel& model)
{
    const std::string folder = fs::path(model.GetFilePath()).parent_path().string();
    RMopacResults prop;
    if (!ReadMopacJobResults(folder, prop)) return false;
    return TakeResults(prop, model);
}

} // namespace

std::optional<bool> RunJobOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                 RBatchSession& session)
{
    if (option == "-profile") {
        if (session.m_job) {
            Console("ERROR: -profile must come before the -run it applies to");
            return false;
        }
        session.m_profile = args.front();
        return true;
    }
    if (option == "-lammpspreset") {
        TLammpsParam param; // checked now, so that a wrong name fails here rather than at -run
        if (!ApplyLammpsPreset(LammpsPresetPath(), args.front(), param)) return false;
        session.m_lammpsPreset = args.front();
        return true;
    }
    if (option == "-run") return RunSolver(args.front(), model, session);
    if (option == "-wait") return Wait(model, session);
    if (option == "-mopac1") return WriteInputBeside(model).has_value();
    if (option == "-mopac2") return RunMopacBeside(model);
    if (option == "-mopac3") return ReadJobFolder(model);
    return std::nullopt;
}
