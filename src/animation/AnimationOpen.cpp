/*
 * Opens structure files that may hold several frames and builds the animation for them.
 * OpenWithFrames routes by extension and detected type. Position-only trajectories first open a
 * structure file of the same name, multi-frame types become model sequences, solver outputs with
 * several steps become step sequences, and GRO or PDB files with several frames become
 * trajectories on the first structure. The paths read into locals and assign model and anim once
 * reading has succeeded, and trajectory frames are labelled with times, numbers or LAMMPS log
 * values.
 */
#include "animation/AnimationOpen.h"
#include "animation/LammpsDump.h"
#include "animation/Psf.h"
#include "animation/TrajReaders.h"
#include "fileio/FileExtension.h"
#include "fileio/FileType.h"
#include "fileio/FileTypeDetect.h"
#include "fileio/OpenFile.h"
#include "fileio/Sdf.h"
#include "fileio/TextRecords.h"
#include "model/Message.h"
#include "solvers/LammpsLog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

void Error(const std::string& text) { ShowMessage(text, EMsgType::Error); }

bool IsTrajectoryOnly(const std::string& ext)
{
    return ext == "xtc" || ext == "trr" || ext == "dcd" || IsLammpsDumpExtension(ext);
}

// Any type not listed becomes "ZVM", which IsModelKind also treats as full models.
std::string ModelKind(EFtype type)
{
    switch (type) {
    case FTYPE_SDF: return "SDF";
    case FTYPE_MOL2_ANIM: return "MOL2";
    case FTYPE_XYZ_ANIM: return "XYZ";
    default: return "ZVM";
    }
}

std::vector<std::string> TitlesOf(const TGroup<TMainModel>& frames)
{
    std::vector<std::string> values;
    for (int i = 0; i < frames.GetCount(); ++i)
        values.push_back(frames[i].m_sample.empty() ? std::to_string(i + 1) : frames[i].m_sample);
    return values;
}

// The time of each frame, or its number when the source gives no times.
std::vector<std::string> TrajectoryValues(const TTraj& traj)
{
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(traj.GetNframe()));
    for (int i = 0; i < traj.GetNframe(); ++i)
        values.push_back(traj.bHasTime ? FormatDecimals(traj.trj_time[static_cast<size_t>(i)], 3) + " ps"
                                       : std::to_string(i + 1));
    return values;
}

// A LAMMPS dump takes its frames' energies and temperatures from the log of
// the same name beside it, when there is one.
std::vector<std::string> FrameValues(const std::string& file, const TTraj& traj)
{
    RLammpsLog log;
    std::string error;
    std::error_code ec;
    // For example, "run.dump" looks for "run.log". A missing or unreadable log falls back to times
    // or frame numbers, and the read error is not shown.
    const std::string logFile = fs::path(file).replace_extension(".log").string();
    if (TrajectoryKind(file) == "LAMMPS" && fs::is_regular_file(logFile, ec) && ReadLammpsLog(logFile, log, error))
        return LammpsFrameValues(traj, log);
    return TrajectoryValues(traj);
}

bool OpenPsf(const std::string& file, TMainModel& model)
{
    TMainModel read;
    std::string error;
    if (!ReadPsf(file, read, error)) {
        Error(error);
        return false;
    }
    // The path and the unmodified state are set on the local copy, so model changes only on
    // success.
    read.SetFilePath(file);
    read.SetAsUnmodified();
    model = std::move(read);
    return true;
}

// The topology of a trajectory file: a structure file of the same name.
std::string TopologyBeside(const std::string& file)
{
    // The first existing candidate in this order wins: "md.xtc" with both md.gro and md.pdb beside
    // it uses md.gro. A filesystem error counts as absent.
    for (const char* ext : {".gro", ".pdb", ".psf", ".data"}) {
        const fs::path candidate = fs::path(file).replace_extension(ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

bool OpenStructure(const std::string& file, TMainModel& model)
{
    // PSF files go through ReadPsf rather than OpenFile.
    return LowerExtension(file) == "psf" ? OpenPsf(file, model) : OpenFile(file, model);
}

// Reads the frames of file into traj, reporting what went wrong.
bool ReadFramesReporting(const std::string& file, TTraj& traj, const TReadProgress& progress)
{
    const RTrajReadEnd end = ReadTrajectory(file, traj, progress);
    // A cancel is only informational but still fails the open. A warning, such as a damaged end,
    // still succeeds with the frames that were read.
    if (end.bCancelled) {
        ShowMessage("Reading " + file + " was cancelled.", EMsgType::Information);
        return false;
    }
    if (!end.error.empty()) {
        Error(end.error);
        return false;
    }
    if (!end.warning.empty()) ShowMessage(end.warning, EMsgType::Warning);
    return true;
}

bool ShowTrajectory(const std::string& file, TTraj traj, TMainModel& model, TAnimationModel& anim)
{
    // The structure becomes the topology that LoadC puts positions into, so every frame must have
    // exactly its atom count.
    if (traj.AtomCount() != model.GetAtomCount()) {
        Error("ERROR: " + file + " holds " + std::to_string(traj.AtomCount()) + " atoms per frame, the structure " +
              std::to_string(model.GetAtomCount()) + ".");
        return false;
    }
    TAnimationModel read;
    std::vector<std::string> values = FrameValues(file, traj);
    read.SetTrajectory(TrajectoryKind(file), model, std::move(traj), std::move(values));
    read.m_sFilePath = file;
    TMainModel shown = model;
    // Frame 0 is loaded into a copy, so model and anim change only when loading succeeds. It is
    // marked unmodified because loading positions is not an edit.
    if (!read.LoadC(0, shown)) return false;
    shown.SetAsUnmodified();
    model = std::move(shown);
    anim = std::move(read);
    return true;
}

// A solver output opens as its final structure; the steps that led to it,
// when there are several, become the frames, the last one shown.
bool ShowSteps(const std::string& file, TGroup<TMainModel> steps, TAnimationModel& anim)
{
    // Fewer than two steps make no animation, and the caller carries on with the structure alone.
    if (steps.GetCount() < 2) return false;
    std::vector<std::string> values = TitlesOf(steps);
    TAnimationModel read;
    read.SetModels("ZVM", std::move(steps), std::move(values));
    read.m_sFilePath = file;
    // The last step is current, matching the final structure the caller shows.
    read.m_iFrame = read.GetNframe() - 1;
    anim = std::move(read);
    return true;
}

} // namespace

bool OpenWithFrames(const std::string& file, TMainModel& model, TAnimationModel& anim, const TReadProgress& progress)
{
    const std::string ext = LowerExtension(file);
    if (IsTrajectoryOnly(ext)) {
        // A trajectory without a structure beside it cannot be opened, because its frames need
        // atoms to go into.
        const std::string topology = TopologyBeside(file);
        if (topology.empty()) {
            Error("ERROR: " + file +
                  " holds positions only. Open its structure (a GRO, PDB, PSF or LAMMPS data file) and add the trajectory to it.");
            return false;
        }
        TMainModel structure;
        if (!OpenStructure(topology, structure)) return false;
        TAnimationModel read;
        if (!AttachTrajectory(file, structure, read, progress)) return false;
        model = std::move(structure);
        anim = std::move(read);
        return true;
    }
    if (ext == "psf") {
        if (!OpenPsf(file, model)) return false;
        // A PSF has no positions, so it opens without frames.
        anim.Clear();
        return true;
    }
    const EFtype type = DetermineFileType(file);
    if (IsMultiFrameType(type)) {
        TGroup<TMainModel> frames;
        TMainModel first;
        if (!OpenAnimation(file, type, first, frames)) return false;
        // The first frame goes to model; SD frames are labelled by TSDF::GetLabels, others by
        // their titles or numbers.
        std::vector<std::string> values = type == FTYPE_SDF ? TSDF::GetLabels(frames) : TitlesOf(frames);
        anim.SetModels(ModelKind(type), std::move(frames), std::move(values));
        anim.m_sFilePath = file;
        model = std::move(first);
        return true;
    }
    TMainModel structure;
    TGroup<TMainModel> steps;
    if (!OpenFileWithSteps(file, type, structure, steps)) return false;
    if (ShowSteps(file, std::move(steps), anim)) {
        model = std::move(structure);
        return true;
    }
    // GRO and PDB files are read again as trajectories to find several frames; a single frame
    // keeps the structure alone.
    if (ext == "gro" || ext == "pdb" || ext == "ent") {
        TTraj traj;
        bool read = false;
        if (ext == "gro") {
            // A GRO read failure aborts the open, while a PDB failure only warns and keeps the
            // first model.
            if (!ReadFramesReporting(file, traj, progress)) return false;
            read = true;
        } else {
            const RTrajReadEnd end = ReadTrajectory(file, traj, progress);
            read = end.Ok();
            // A PDB file whose models differ in their atoms is still its first model; the user is told.
            if (!end.error.empty())
                ShowMessage("NOTE: Only the first model of " + file + " is shown. " + end.error, EMsgType::Warning);
        }
        if (read && traj.GetNframe() > 1) {
            TAnimationModel frames;
            if (!ShowTrajectory(file, std::move(traj), structure, frames)) return false;
            structure.SetFilePath(file);
            model = std::move(structure);
            anim = std::move(frames);
            return true;
        }
    }
    model = std::move(structure);
    anim.Clear();
    return true;
}

bool AttachTrajectory(const std::string& file, TMainModel& model, TAnimationModel& anim, const TReadProgress& progress)
{
    std::error_code ec;
    // The file and the structure's atoms are checked before the possibly long read starts.
    if (!fs::is_regular_file(file, ec)) {
        Error("ERROR: " + file + " not found.");
        return false;
    }
    if (model.GetAtomCount() == 0) {
        Error("ERROR: A trajectory needs a structure with its atoms first.");
        return false;
    }
    TTraj traj;
    if (!ReadFramesReporting(file, traj, progress)) return false;
    return ShowTrajectory(file, std::move(traj), model, anim);
}

TReadProgress ReportingProgress(const std::string& what)
{
    // Only reads larger than kProgressFileSize are reported. The callback always returns true, so
    // it never asks the reader to stop.
    return [what](long long done, long long total) {
        if (total > kProgressFileSize) TMessage::ReportProgress(done, total, what);
        return true;
    };
}

bool SelectFrame(int n, TMainModel& model, TAnimationModel& anim)
{
    const int count = anim.GetNframe();
    // n 1 is the first frame and -1 the last. With 5 frames, n -2 gives index 3, while n 6, n -6
    // and n 0 are rejected.
    const int index = n > 0 ? n - 1 : count + n;
    if (count == 0 || n == 0 || index < 0 || index >= count) {
        Error("ERROR: Frame " + std::to_string(n) + " does not exist: there " +
              (count == 1 ? "is 1 frame." : "are " + std::to_string(count) + " frames."));
        return false;
    }
    bool zoom = false;
    // The zoom flag is discarded here; edits to the shown model are stored into the current frame
    // before the new one loads.
    return anim.UpdateFrameAndLoad(anim.m_iFrame, index, model, zoom, false);
}
