#include "app/Startup.h"
#include "animation/AnimationOpen.h"
#include "animation/XtcWriter.h"
#include "fileio/FileExtension.h"
#include "fileio/FileFormats.h"
#include "fileio/OpenDialogFilters.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "jobs/Env.h"
#include "jobs/ProgramPath.h"
#include "model/Allocator.h"
#include "model/AtomParam.h"
#include "model/DebugLog.h"
#include "model/EditHistory.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/PhysConst.h"
#include "solvers/SolverFormats.h"

#include <filesystem>

bool InitializeCore(bool silent)
{
    TEnv::SetSilentRun(silent);
    KeepFreedMemoryForReuse();
    DerivedConstants();
    if (!TEnv::Initialize()) return false;
    TDebugLog::Open(TEnv::GetUserDataPath() + "debug.log");
    TDebugLog::Write(TEnv::GetDiagnostics());
    TEditHistory::Initialize(TEnv::GetStackPath(), TEnv::GetStackNumber());
    TAtomParam::Initialize("", TEnv::GetUserPrefPath(), TEnv::GetZVXPath());
    TEnv::LoadSettings();
    TAtomParam::ConvertOlderLayout(TEnv::GetUserPrefPath() + TAtomParam::kUserFileName);
    TProgramPath::Init(TEnv::Settings().Values().m_programPath, TEnv::GetBinPath());
    AddSolverFormats(FileFormats());
    AddTrajectoryFormats(FileFormats());
    return true;
}

bool IsFirstStartOfThisVersion() { return TEnv::Settings().Values().m_file.m_version == "UNKNOWN"; }

bool ImportSettings(const std::string& path)
{
    TSettingsFile earlier;
    if (!earlier.Load(path)) {
        ShowMessage("ERROR: " + path + " is not a settings file.", EMsgType::Error);
        return false;
    }
    TEnv::Settings().Values() = earlier.Values();
    TEnv::SetLang(earlier.Values().m_environment.m_language);
    TProgramPath::Init(earlier.Values().m_programPath, TEnv::GetBinPath());
    return true;
}

void StampSettingsVersion() { TEnv::Settings().Values().m_file.m_version = ZELVANE_VERSION; }

bool LoadStructure(const std::string& path, TMainModel& model)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ShowMessage("ERROR: " + path + " not found.", EMsgType::Error);
        return false;
    }
    const std::string absolute = std::filesystem::absolute(path).string();
    if (LowerExtension(absolute) != "zvb") return OpenFile(absolute, model);
    if (!model.DeserializeFromFIle(absolute)) return false;
    model.SetFilePath(absolute);
    model.SetAsUnmodified();
    return true;
}

bool LoadStructure(const std::string& path, TMainModel& model, TAnimationModel& anim)
{
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (LowerExtension(absolute) == "zvb" || !std::filesystem::is_regular_file(path, ec)) {
        if (!LoadStructure(path, model)) return false;
        anim.Clear();
        return true;
    }
    return OpenWithFrames(absolute, model, anim, ReportingProgress("Reading " + absolute));
}

bool SaveStructure(const std::string& path, TMainModel& model)
{
    const TSaveOpenDialogHelper kinds = MakeOpenDialogHelper(AllSolverFamilies());
    const EFtype type = kinds.GetFileType(kinds.GetFilterIdxFromExt(LowerExtension(path), ""));
    if (!SaveFile(path, type, model)) return false;
    model.SetFilePath(std::filesystem::absolute(path).string());
    model.SetAsUnmodified();
    return true;
}
