#include "app/Batch.h"
#include "app/BatchJobs.h"
#include "app/BatchJson.h"
#include "app/Startup.h"
#include "fileio/Smiles.h"
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjOpen.h"
#include "model/EditHydrogen.h"
#include "model/MainModel.h"

#include <memory>

namespace {

// Opens the project the path names, or creates it around the current structure.
bool OpenProject(const std::string& path, const TMainModel& model, RBatchSession& session)
{
    TProj proj;
    if (OpenOrCreateProj(path, model, proj) == EProjOpenResult::Failed) return false;
    TEnv::WritelnConsole(ProjReportLine(proj));
    session.m_proj = std::move(proj);
    return true;
}

bool RunTool(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
             RBatchSession& session)
{
    if (option == "-project") return OpenProject(args.front(), model, session);
    if (option == "-json") return WriteBatchJson(args.front(), model, session.m_results ? &*session.m_results : nullptr);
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
    TEnv::WritelnConsole(option + " is not available yet.");
    return false;
}

} // namespace

RCommandLineActions StructureActions(TMainModel& model)
{
    RCommandLineActions actions;
    actions.openInput = [&](const std::string& path) { return LoadStructure(path, model); };
    actions.buildFromSmiles = [&](const std::string& smiles, const std::string& builder) {
        const ESmilesBuilder how = builder == "-smilesbabel" ? ESmilesBuilder::Program : ESmilesBuilder::Library;
        std::string error;
        if (ReadSMILES(smiles, how, model, error)) return true;
        TEnv::WritelnConsole(error);
        return false;
    };
    actions.save = [&](const std::string& path) { return SaveStructure(path, model); };
    actions.inputPath = [&] { return model.GetFilePath(); };
    actions.runTool = [&model, session = std::make_shared<RBatchSession>()](const std::string& option,
                                                                           const std::vector<std::string>& args) {
        return RunTool(option, args, model, *session);
    };
    return actions;
}

int RunBatch(const std::vector<std::string>& args)
{
    TMainModel model;
    const bool ok = TCommandLine::Process(args, StructureActions(model));
    if (ok && model.GetAtomCount() > 0)
        TEnv::WritelnConsole(model.GetFileName() + ": " + std::to_string(model.GetAtomCount()) + " atoms, " +
                             std::to_string(model.GetBondCount()) + " bonds, " + model.GetMolFormula());
    return ok ? 0 : 1;
}
