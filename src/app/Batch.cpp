/*
 * Turns command-line options into operations on one structure and its trajectory. StructureActions
 * returns callbacks that hold the model and animation by reference and share one RBatchState, so a
 * project, the job settings and the MD settings carry over from one option to the next. Each tool
 * option goes through RunTool, which handles its own options, then offers the option to
 * RunMDOption and RunJobOption; both return nullopt for options they do not own. RunBatch builds
 * the actions on local objects, runs the command line and prints a summary line, turning the
 * result into an exit status.
 */
#include "app/Batch.h"
#include "app/BatchJobs.h"
#include "app/BatchJson.h"
#include "app/BatchMD.h"
#include "app/Startup.h"
#include "animation/AnimationExport.h"
#include "animation/AnimationModel.h"
#include "animation/AnimationOpen.h"
#include "animation/MdAnalysisInput.h"
#include "crystal/SlabBuilder.h"
#include "fileio/Smiles.h"
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjOpen.h"
#include "model/EditHydrogen.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Opens the project the path names, or creates it around the current structure.
bool OpenProject(const std::string& path, const TMainModel& model, RBatchSession& session)
{
    // The project is moved into the session only when it opened or was created, so a failure
    // leaves any earlier project in place.
    TProj proj;
    if (OpenOrCreateProj(path, model, proj) == EProjOpenResult::Failed) return false;
    TEnv::WritelnConsole(ProjReportLine(proj));
    session.m_proj = std::move(proj);
    return true;
}

// Counts that are not whole numbers count as invalid, as counts below 1 do.
bool Supercell(const std::vector<std::string>& args, TMainModel& model)
{
    // Every count that fails to parse or lies outside 0..100000 becomes 0: "2" gives 2, "2.5" and
    // "-1" both give 0.
    int counts[3];
    for (int k = 0; k < 3; ++k) {
        const std::optional<long long> n = ParseInt(args[k]);
        counts[k] = n && *n >= 0 && *n <= 100000 ? static_cast<int>(*n) : 0;
    }
    if (!model.Supercell(counts[0], counts[1], counts[2])) return false;
    // The cell has just grown, so the Z-matrix is rebuilt from the new Cartesian positions before
    // the model is flagged as changed.
    model.XYZToZMatrixAll(true);
    model.SetAsModified();
    return true;
}


bool SelectFrameOption(const std::string& number, TMainModel& model, TAnimationModel& anim)
{
    const std::optional<long long> n = ParseInt(number);
    // Values outside the int range are refused here, before the narrowing cast; "abc" and
    // "99999999999" both fail.
    if (!n || *n < INT_MIN || *n > INT_MAX) {
        TEnv::WritelnConsole("ERROR: -frame takes a frame number, not \"" + number + "\".");
        return false;
    }
    return SelectFrame(static_cast<int>(*n), model, anim);
}

bool MdAnalysisOption(const std::string& kindName, const TMainModel& model, const TAnimationModel& anim)
{
    // The kind is checked before the trajectory, so a misspelt kind is reported even when no -traj
    // was given.
    const std::optional<EMdAnalysis> kind = MdAnalysisByName(kindName);
    if (!kind) {
        TEnv::WritelnConsole("ERROR: -mdanalysis takes msd, rdf or displacement, not \"" + kindName + "\".");
        return false;
    }
    if (anim.GetNframe() == 0) {
        TEnv::WritelnConsole("ERROR: -mdanalysis needs a trajectory: give -traj first.");
        return false;
    }
    const std::optional<RMdAnalysisInput> input = CalcMdAnalysis(*kind, anim, model);
    // The report is printed only when the analysis produced input, and the result of the option
    // follows from that.
    if (input) TEnv::WritelnConsole(MdAnalysisReport(*input));
    return input.has_value();
}

// What the options of one run share.
struct RBatchState {
    RBatchSession session;
    // The MD settings are read once, when the state is built, and later MD options change this
    // copy.
    RBatchMD md = BatchMDFromSettings();
};

bool RunTool(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
             RBatchState& state, TAnimationModel& anim)
{
    RBatchSession& session = state.session;
    // The options that take a single argument read args.front(); they rely on the command line
    // having supplied it.
    if (option == "-project") return OpenProject(args.front(), model, session);
    if (option == "-json") {
        // The topology is passed only when the MD options have built one; otherwise the JSON gets
        // a null pointer.
        RJson doc = BatchJson(model, &anim, state.md.top ? &*state.md.top : nullptr);
        AddWorkflowJson(session, doc);
        return WriteJsonDocument(args.front(), doc);
    }
    // MD options are tried before the trajectory and job options, so any option that RunMDOption
    // claims never reaches the checks below.
    if (const std::optional<bool> done = RunMDOption(option, args, model, state.md)) return *done;
    if (option == "-traj") {
        std::error_code ec;
        // The error_code overload keeps a bad path from throwing; AttachTrajectory then gets
        // whatever path absolute returned.
        const std::string path = std::filesystem::absolute(args.front(), ec).string();
        return AttachTrajectory(path, model, anim, ReportingProgress("Reading " + path));
    }
    if (option == "-frame") return SelectFrameOption(args.front(), model, anim);
    if (option == "-mdanalysis") return MdAnalysisOption(args.front(), model, anim);
    if (const std::optional<bool> done = RunJobOption(option, args, model, session)) return *done;
    if (option == "-hadd") {
        // The window asks for a Z-matrix first; a run has no one to ask. Files
        // with bonds (MOL, SDF, MOL2) come without one.
        if (!model.HasCompleteZMatrix()) model.XYZToZMatrixAll(false);
        return TEditHydrogen::AddHAllC(model);
    }
    if (option == "-hdel") {
        TEditHydrogen::DeleteHydrogenAll(model);
        return true;
    }
    if (option == "-adjust") {
        std::vector<std::string> unchanged;
        TEditHydrogen::AdjustCoord(model, unchanged);
        return true;
    }
    if (option == "-supercell") return Supercell(args, model);
    if (option == "-slab") {
        // H K L SIZE num|ang CAXIS CONVHEX SUPERA SUPERB TOTAL; the first
        // termination, centred.
        RSlabRequest request;
        request.sMillerH = args[0];
        request.sMillerK = args[1];
        request.sMillerL = args[2];
        request.sSlabSize = args[3];
        // Any size unit other than "ang" means a count; the flags in 5 and 6 are on only for the
        // exact word "yes".
        request.bSlabSizeInNum = args[4] != "ang";
        request.bCAxis = args[5] == "yes";
        request.bConvHex = args[6] == "yes";
        request.sSuperA = args[7];
        request.sSuperB = args[8];
        return TSlabBuilderCore::Generate(request, args[9], static_cast<int>(ESlabPlacement::Centre), model);
    }
    // Options that no handler above claims end the run with an error.
    TEnv::WritelnConsole(option + " is not available yet.");
    return false;
}

} // namespace

RCommandLineActions StructureActions(TMainModel& model, TAnimationModel& anim)
{
    RCommandLineActions actions;
    // The callbacks capture model and anim by reference, so the returned actions must not outlive
    // them; RunBatch keeps all three in one scope.
    actions.openInput = [&](const std::string& path) { return LoadStructure(path, model, anim); };
    actions.buildFromSmiles = [&](const std::string& smiles, const std::string& builder) {
        const ESmilesBuilder how = builder == "-smilesbabel" ? ESmilesBuilder::Program : ESmilesBuilder::Library;
        std::string error;
        if (ReadSMILES(smiles, how, model, error)) return true;
        TEnv::WritelnConsole(error);
        return false;
    };
    // The state is shared, not copied, so the save and runTool callbacks and their copies all see
    // the same session and MD settings.
    const auto state = std::make_shared<RBatchState>();
    // Workflows call this to pick frames from the same animation that -traj and -frame act on.
    state->session.m_selectFrame = [&anim](int n, TMainModel& frame) { return SelectFrame(n, frame, anim); };
    actions.save = [&model, &anim, state](const std::string& path) {
        // The order of these checks decides the writer: ".top" always gets the system topology,
        // then sequence formats get every frame from anim, and anything else gets the single
        // structure.
        if (std::filesystem::path(path).extension() == ".top") return SaveSystemTopology(path, model, state->md);
        if (!IsSequenceFile(path)) return SaveStructure(path, model);
        std::string error;
        if (SaveSequenceFile(path, anim, model, error)) return true;
        TEnv::WritelnConsole(error);
        return false;
    };
    actions.inputPath = [&] { return model.GetFilePath(); };
    actions.runTool = [&model, &anim, state](
                          const std::string& option, const std::vector<std::string>& args) {
        return RunTool(option, args, model, *state, anim);
    };
    return actions;
}

int RunBatch(const std::vector<std::string>& args)
{
    TMainModel model;
    TAnimationModel anim;
    // The summary appears only after a successful run that left atoms; m_iFrame counts from 0, so
    // it is shown plus one, as "frame 3 of 10".
    const bool ok = TCommandLine::Process(args, StructureActions(model, anim));
    if (ok && model.GetAtomCount() > 0)
        TEnv::WritelnConsole(model.GetFileName() + ": " + std::to_string(model.GetAtomCount()) + " atoms, " +
                             std::to_string(model.GetBondCount()) + " bonds, " + model.GetMolFormula() +
                             (anim.GetNframe() > 0 ? ", frame " + std::to_string(anim.m_iFrame + 1) + " of " +
                                                         std::to_string(anim.GetNframe())
                                                   : ""));
    // 0 on success, 1 on any failure.
    return ok ? 0 : 1;
}
