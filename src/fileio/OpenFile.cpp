#include "fileio/OpenFile.h"
#include "fileio/FileFormats.h"
#include "fileio/FileType.h"
#include "fileio/FileTypeDetect.h"
#include "jobs/Env.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"
#include "model/Message.h"

#include <filesystem>
#include <map>
#include <string_view>

namespace fs = std::filesystem;

namespace {

const std::map<EFtype, std::string_view> kReadFailures{
    {FTYPE_GRO, "Failed to load gro file."},
    {FTYPE_QE_OUT, "Failed to load QE output file."},
    {FTYPE_QE_IN, "Failed to load QE input file."},
    {FTYPE_QE_NEB_IN, "Failed to load QE NEB input file."},
    {FTYPE_NWCHEM_OUT, "Failed to load NWChem output file."},
    {FTYPE_MOPAC_ARC, "Failed to load MOPAC output file."},
    {FTYPE_LAMMPS_DATA, "Failed to load LAMMPS data file."},
    {FTYPE_GAUSSIAN_OUT, "Failed to load Gaussian output file."},
    {FTYPE_GAMESS_OUT, "Failed to load GAMESS output file."},
    {FTYPE_GAMESS_IN, "Failed to load GAMESS input file."},
    {FTYPE_CNDOS_OUT, "Failed to load CNDO/S output file."},
    {FTYPE_AKAIKKR_OUT, "Failed to load AkaiKKR output file."},
    {FTYPE_AKAIKKR_IN, "Failed to load AkaiKKR input file."},
};

void ShowError(const std::string& text) { ShowMessage(text, EMsgType::Error); }

void ReportUndetermined(const std::string& file) { ShowError("Failed to determine file type of " + file); }

// error comes from the reader; without it the kind's own message, if any,
// follows whatever the reader has shown.
void ReportReadFailure(EFtype type, const std::string& error)
{
    const auto own = kReadFailures.find(type);
    if (!error.empty()) ShowError(error);
    else if (own != kReadFailures.end()) ShowError(std::string(own->second));
}

// A kind whose reader is not connected fails as an unreadable file of its kind.
void ReportNoReader(EFtype type, const std::string& file)
{
    const auto own = kReadFailures.find(type);
    if (own != kReadFailures.end()) ShowError(std::string(own->second));
    else ReportUndetermined(file);
}

bool CanRead(EFtype type, const std::string& file)
{
    if (type == FTYPE_ALL) {
        ReportUndetermined(file);
        return false;
    }
    std::error_code ec;
    if (fs::exists(TEnv::GetUserPrefPath() + TAtomParam::kUserFileName, ec)) return true;
    ShowError("ERROR: atoms1.zvx is required to read coordinate files. Reinstall Zelvane.");
    return false;
}

void MarkOpened(TMainModel& model, const std::string& file)
{
    model.SetAsUnmodified();
    model.SetFilePath(file);
    std::error_code ec;
    if (fs::equivalent(file, TEnv::GetUserPrefPath() + "init.zvm", ec)) return; // the start-up structure
    if (model.GetAtomCount() > 1) model.SetSelectedAtom(1);
    model.SetSelectedAtom(0);
}

void RunAfterRead(EFtype type, TMainModel& model)
{
    const auto step = FileFormats().afterRead.find(type);
    if (step != FileFormats().afterRead.end() && step->second) step->second(model);
}

// A solver output also gives the geometries of its steps when steps is not
// null (emptied for other kinds), from the same reading.
bool OpenSingleFrame(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>* steps = nullptr)
{
    if (!CanRead(type, file)) return false;
    if (type == FTYPE_MOPAC_OUT) {
        ShowError("Reading MOPAC .out file is not currently supported.");
        return false;
    }
    const auto stepReader = FileFormats().stepReaders.find(type);
    const bool withSteps = steps && stepReader != FileFormats().stepReaders.end() && stepReader->second;
    const auto reader = FileFormats().readers.find(type);
    if (!withSteps && (reader == FileFormats().readers.end() || !reader->second)) {
        ReportNoReader(type, file);
        return false;
    }
    TMainModel read;
    TGroup<TMainModel> readSteps;
    std::string error;
    if (!(withSteps ? stepReader->second(file, read, readSteps, error) : reader->second(file, read, error))) {
        ReportReadFailure(type, error);
        return false;
    }
    if (read.GetAtomCount() == 0) {
        ShowError("Coordinates not found.");
        return false;
    }
    RunAfterRead(type, read);
    MarkOpened(read, file);
    for (TMainModel& step : readSteps) step.SetFilePath(file);
    model = std::move(read);
    if (steps) *steps = std::move(readSteps);
    return true;
}

// The first frame becomes model; all frames go to frames unless it is null,
// and only then is the first one copied.
bool OpenFrames(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>* frames)
{
    if (!CanRead(type, file)) return false;
    const auto reader = FileFormats().frameReaders.find(type);
    if (reader == FileFormats().frameReaders.end() || !reader->second) {
        ReportNoReader(type, file);
        return false;
    }
    TGroup<TMainModel> read;
    std::string error;
    if (!reader->second(file, read, error)) {
        ReportReadFailure(type, error);
        return false;
    }
    if (read.Empty() || read[0].GetAtomCount() == 0) {
        ShowError("Coordinates not found.");
        return false;
    }
    for (TMainModel& frame : read) {
        RunAfterRead(type, frame);
        frame.SetAsUnmodified();
        frame.SetFilePath(file);
    }
    MarkOpened(read[0], file);
    if (!frames) {
        model = std::move(read[0]);
        return true;
    }
    model = read[0];
    *frames = std::move(read);
    return true;
}

} // namespace

bool OpenFile(const std::string& file, TMainModel& model) { return OpenFile(file, DetermineFileType(file), model); }

bool OpenFile(const std::string& file, EFtype type, TMainModel& model)
{
    if (IsMultiFrameType(type)) return OpenFrames(file, type, model, nullptr);
    return OpenSingleFrame(file, type, model);
}

bool OpenFileWithSteps(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>& steps)
{
    if (IsMultiFrameType(type)) return OpenFrames(file, type, model, nullptr);
    return OpenSingleFrame(file, type, model, &steps);
}

bool OpenAnimation(const std::string& file, TMainModel& model, TGroup<TMainModel>& frames)
{
    return OpenAnimation(file, DetermineFileType(file), model, frames);
}

bool OpenAnimation(const std::string& file, EFtype type, TMainModel& model, TGroup<TMainModel>& frames)
{
    if (IsMultiFrameType(type)) return OpenFrames(file, type, model, &frames);
    if (!OpenSingleFrame(file, type, model)) return false;
    frames = TGroup<TMainModel>{model};
    return true;
}

bool AppendFile(const std::string& file, TMainModel& model, const std::function<bool()>& beforeMerge)
{
    const EFtype type = DetermineFileType(file);
    if (IsMultiFrameType(type)) {
        ShowError("The file containing multiple frames cannot be appended to the current structure.");
        return false;
    }
    TMainModel added;
    if (!OpenSingleFrame(file, type, added)) return false;
    if (beforeMerge && !beforeMerge()) return false;
    const int first = model.GetAtomCount();
    model.Merge(added);
    for (int i = first; i < model.GetAtomCount(); ++i) model.m_iMultiSelect.Add(i); // new atoms, never selected yet
    model.SetAsModified();
    return true;
}
