/*
 * Turns a workflow request into project jobs. GenerateWFlow checks the steps and scans, saves the
 * setting file and the project's sequential runner script, and then makes one working folder per
 * step for each scan point. Each folder continues from its parent step's folder. The family's
 * writeJob callback fills each folder, and when there is more than one point a paramscan.d file
 * records the point's values. Only each point's first job is kept for StartWFlow, which starts it
 * locally or remotely. LoadWFlowContinuation loads the structure of the folder a new workflow
 * continues from.
 */
#include "solvers/WFlowGenerate.h"
#include "jobs/Env.h"
#include "jobs/ProjJobStatus.h"
#include "jobs/RemoteJobStart.h"
#include "jobs/ShellQuote.h"
#include "fileio/OpenFile.h"
#include "solvers/SolverJobScript.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// This marker in the runner template is replaced, at every occurrence, by the carry-over commands.
constexpr const char* kSeqProcedure = "%SEQ_PROCEDURE%";
// This file is written into each folder only when the scans give more than one point.
constexpr const char* kParamScanFile = "paramscan.d";

bool SaveParamScanFile(const std::string& folder, const std::vector<TWFlowParamScan>& scans, int point)
{
    // The file gets one line per scan, in scan order, holding that scan's value at this point. For
    // example, scans of 2 and 3 values at point 4 give indices 0 and 2.
    const std::vector<int> indices = WFlowPointIndices(scans, point);
    std::string text;
    for (size_t i = 0; i < scans.size(); ++i) text += scans[i].GetValue(indices[i]) + "\n";
    const std::string path = (fs::path(folder) / kParamScanFile).string();
    if (WriteFileAtomically(path, text)) return true;
    ShowMessage("ERROR: Failed to save " + path, EMsgType::Error);
    return false;
}

// The structure of a point: the frame "%ZV_STRUCT%" names, else the model.
bool ModelOfPoint(const TMainModel& model, const RWFlowRequest& request, int point, TMainModel& out)
{
    // The point starts as a copy of the model, so without a %ZV_STRUCT% scan the model is used
    // unchanged.
    out = model;
    const std::vector<int> indices = WFlowPointIndices(request.m_scans, point);
    for (size_t i = 0; i < request.m_scans.size(); ++i) {
        // GenerateWFlow has already rejected duplicate keywords, so at most one scan picks the
        // frame.
        if (request.m_scans[i].GetKeyword() != kWFlowScanStruct) continue;
        const std::optional<long long> frame = ParseInt(request.m_scans[i].GetValue(indices[i]));
        // This fails when the value is not an integer, when no frame selector was given, or when
        // the selector refuses the frame.
        if (!frame || !request.m_selectFrame || !request.m_selectFrame(static_cast<int>(*frame), out)) {
            ShowMessage("ERROR: Frame " + request.m_scans[i].GetValue(indices[i]) + " cannot be the structure",
                        EMsgType::Error);
            return false;
        }
    }
    return true;
}

} // namespace

std::string WFlowCarryCommands(const std::vector<RWFlowCarry>& carried)
{
    std::string text;
    for (const RWFlowCarry& c : carried) {
        // dir_old and dir_new are runner shell variables and are double-quoted. The file names are
        // shell-quoted.
        const std::string from = "\"${dir_old}\"/" + ShellQuote(c.m_from);
        // -d tests for a folder and -f for a file, so a result the previous step did not leave is
        // skipped instead of making cp fail.
        text += std::string("    if [ ") + (c.m_folder ? "-d " : "-f ") + from + " ]; then\n";
        text += std::string("      cp ") + (c.m_folder ? "-r -f " : "-f ") + from + " \"${dir_new}\"/" +
                ShellQuote(c.m_to) + "\n";
        text += "    fi\n";
    }
    // With nothing to carry, the text is the shell no-op ':', so the inserted block still holds a
    // command.
    return text.empty() ? "    :\n" : text;
}

bool SaveJobFiles(const TProj& proj, const RWFlowFamily& family, const std::string& templatePath)
{
    std::string text;
    if (!ReadWholeFile(templatePath, text)) {
        ShowMessage("ERROR: Failed to read " + templatePath, EMsgType::Error);
        return false;
    }
    std::string commands = WFlowCarryCommands(family.m_carried);
    // The text is never empty and always ends in a newline, so pop_back removes exactly that
    // newline.
    commands.pop_back(); // the marker's own line ends it
    // The search resumes after the inserted text, so inserted commands are never searched again,
    // and every marker in the template is replaced.
    for (size_t at = text.find(kSeqProcedure); at != std::string::npos; at = text.find(kSeqProcedure, at))
        text.replace(at, std::string(kSeqProcedure).size(), commands), at += commands.size();
    // The runner is written into the project folder under the kSeqJobScript name, the same name
    // the template has in the bin folder.
    const std::string path = (fs::path(proj.GetProjDir()) / kSeqJobScript).string();
    if (WriteFileAtomically(path, text)) return true;
    ShowMessage("ERROR: Failed to save " + path, EMsgType::Error);
    return false;
}

TCommonWFlowParam ApplyScanPoint(const TCommonWFlowParam& step, const std::vector<TWFlowParamScan>& scans, int point)
{
    TCommonWFlowParam applied(step);
    const std::vector<int> indices = WFlowPointIndices(scans, point);
    // Each scan's alias, %ZV_SCANn%, is replaced by its value at this point. With no scans, the
    // copy is unchanged.
    for (size_t i = 0; i < scans.size(); ++i) applied.ReplaceValue(scans[i].GetAlias(), scans[i].GetValue(indices[i]));
    return applied;
}

std::optional<RWFlowGenerated> GenerateWFlow(TProj& proj, const TMainModel& model, RWFlowRequest request)
{
    const RWFlowFamily& family = *request.m_family;
    const int numSteps = static_cast<int>(request.m_steps.size());
    // The step count must lie between 1 and the family's m_maxSteps.
    if (numSteps < 1 || numSteps > family.m_maxSteps) {
        ShowMessage("Invalid number of jobs", EMsgType::Error);
        return std::nullopt;
    }
    // A family with no writeJob callback cannot make jobs, so it is refused before any file is
    // touched.
    if (!family.m_writeJob) {
        ShowMessage("ERROR: Workflows of " + family.m_name + " cannot be generated yet", EMsgType::Error);
        return std::nullopt;
    }
    // Scans are checked only when given, since an empty list means a single point.
    if (!request.m_scans.empty()) {
        if (const std::string problem = CheckWFlowScans(request.m_scans); !problem.empty()) {
            ShowMessage(problem + "\nSettings for parameter scan are invalid. Please review your setting.",
                        EMsgType::Error);
            return std::nullopt;
        }
    }
    // SAMEASPREV values are resolved in this function's own copy of the steps, before validation,
    // so the caller's steps are not changed.
    if (!UpdateLinkedConditions(request.m_steps)) return std::nullopt;
    for (int s = 0; s < numSteps; ++s)
        if (!request.m_steps[static_cast<size_t>(s)].IsValid(s, numSteps)) return std::nullopt;
    // The project file is reread before any folder is made, and a read failure stops here.
    if (!proj.ReadFile(proj.GetFileProj())) return std::nullopt;
    TEnv::WritelnConsole("Generating files...");

    // The point count is the product of the scans' value counts, which is 1 without scans.
    const int points = WFlowNumPoints(request.m_scans);
    RWFlowGenerated generated;
    // The name covers the jobs about to be made. For example, 4 existing folders, 3 steps and 2
    // points give work5-10.zvpsgau for Gaussian.
    generated.m_settingFile = (fs::path(proj.GetProjDir()) /
                               WFlowSettingFileName(proj.GetNumWorkDir(), numSteps * points, family.m_extension))
                                  .string();
    // The scan flag is saved as ON whenever scans were given.
    if (!SaveWFlowFile(generated.m_settingFile, request.m_steps, request.m_scans, !request.m_scans.empty()))
        return std::nullopt;
    if (!SaveJobFiles(proj, family, TEnv::GetBinPath() + kSeqJobScript)) return std::nullopt;

    for (int point = 0; point < points; ++point) {
        TMainModel pointModel;
        // Each point may take its own structure from a %ZV_STRUCT% scan.
        if (!ModelOfPoint(model, request, point, pointModel)) return std::nullopt;
        std::vector<std::string> folders;
        std::string jobName;
        for (int s = 0; s < numSteps; ++s) {
            // Aliases are replaced separately for each point, so each point's folders get their
            // own values.
            const TCommonWFlowParam step = ApplyScanPoint(request.m_steps[static_cast<size_t>(s)], request.m_scans, point);
            const int parent = GetParentJobID(request.m_steps, s);
            RProjJobPlace place;
            // GetParentJobID returns only an earlier step, so folders[parent] already exists. The
            // first step continues from m_workDirInit, which is empty when starting from nothing.
            place.m_parentWorkDir = parent >= 0 ? folders[static_cast<size_t>(parent)] : request.m_workDirInit;
            // Each later job is named after the previous step's job of this point, and the first
            // job's name starts empty.
            place.m_jobName = jobName;
            place.m_jobOrder = s;
            // continued is true whenever there is a parent folder, which includes the first step
            // when m_workDirInit is set.
            const bool continued = !place.m_parentWorkDir.empty();
            // The folder code comes from the step's task. The callback writes the job files and,
            // when there is more than one point, paramscan.d as well.
            const std::optional<RProjJob> job = CreateProjJob(
                proj, family.m_solver, family.GetOptWorkDir(step.GetValStr("TASK")), request.m_setting,
                [&](const std::string& folder, RSaveProjResult& files) {
                    return family.m_writeJob(folder, pointModel, step, continued, request.m_setting, files) &&
                           (points == 1 || SaveParamScanFile(folder, request.m_scans, point));
                },
                place);
            if (!job) return std::nullopt;
            // Only the first step's job of each point is kept for starting.
            if (s == 0) generated.m_jobs.push_back(*job);
            jobName = job->m_jobName;
            folders.push_back(job->m_workDir);
        }
        // Each point adds one list of folders, in step order.
        generated.m_folders.push_back(std::move(folders));
    }
    return generated;
}

std::string LoadWFlowContinuation(const TProj& proj, const std::string& workDir, TMainModel& model)
{
    const std::vector<std::string> names = proj.GetListWorkDir();
    // workDir must match one of the project's folder names exactly.
    if (std::find(names.begin(), names.end(), workDir) == names.end()) {
        ShowMessage("ERROR: " + workDir + " is not a working folder of the project", EMsgType::Error);
        return {};
    }
    const std::string folder = proj.GetAbsPathWorkDir(workDir);
    // The folder's input structure replaces model, and a failure to open it gives an empty path.
    if (!OpenFile((fs::path(folder) / kJobInputStructure).string(), model)) return {};
    return folder;
}

bool StartWFlow(const TProj& proj, const RWFlowGenerated& generated, const RSpotJobSetting& setting, bool viaJM)
{
    // Jobs start in point order, and the first failure stops the rest, so earlier jobs stay
    // started.
    for (const RProjJob& job : generated.m_jobs) {
        const bool started =
            setting.IsLocal() ? StartProjJob(proj, job, setting.m_nProc, viaJM) : RunRemoteJob(proj, job, setting);
        if (!started) return false;
    }
    return true;
}
