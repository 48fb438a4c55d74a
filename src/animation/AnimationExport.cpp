/*
 * Writes the frames of an animation to files, with the extension choosing how. A format registered
 * with a sequence writer gets the frames through an RFrameSequence of callbacks. ZVM collects
 * every frame as a model and saves them together, and XYZ, SD and GRO are written as frame texts
 * joined one after another. Every frame comes from FrameModel, which starts from the shown model
 * and lets the animation fill in frame i.
 */
#include "animation/AnimationExport.h"
#include "fileio/FileExtension.h"
#include "fileio/FileFormats.h"
#include "fileio/Gro.h"
#include "fileio/Mol.h"
#include "fileio/ModelFile.h"
#include "fileio/TextRecords.h"
#include "fileio/Xyz.h"
#include "model/AtomicFile.h"

#include <filesystem>
#include <ostream>

namespace {

enum class EFrameFormat { Xyz, Sdf, Zvm, Gro, None };

// "sd" and "sdf" both map to Sdf. Any other extension, or none, gives None, which callers treat as
// unsupported unless a sequence writer exists for it.
EFrameFormat FormatOf(const std::string& file)
{
    const std::string ext = LowerExtension(file);
    if (ext == "xyz") return EFrameFormat::Xyz;
    if (ext == "sdf" || ext == "sd") return EFrameFormat::Sdf;
    if (ext == "zvm") return EFrameFormat::Zvm;
    if (ext == "gro") return EFrameFormat::Gro;
    return EFrameFormat::None;
}

// The GRO title keeps the time, so the frames read back with their times.
std::string GroTitle(const TAnimationModel& anim, const TMainModel& frame, int i)
{
    // A title that already holds a " t=" part is cut there, so times do not pile up on re-export:
    // "water t= 1.0 step= 5" becomes "water" before the new time and step are added.
    std::string title = frame.m_sample.empty() ? "Zelvane" : frame.m_sample;
    if (const size_t t = title.find(" t="); t != std::string::npos) title.erase(t);
    const double time = anim.GetTimePs(i);
    // GetTimePs is negative when the source has no times, so only timed trajectories get a time in
    // the title.
    if (time >= 0.0) title += " t= " + FormatDecimals(time, 5);
    if (anim.IsTrajectory()) title += " step= " + std::to_string(anim.m_Traj.trj_step[static_cast<size_t>(i)]);
    return title;
}

std::string FrameText(EFrameFormat format, const TAnimationModel& anim, const TMainModel& frame, int i)
{
    switch (format) {
    case EFrameFormat::Xyz: {
        // The XYZ frame is titled with the frame's value text when it has one; working on a copy
        // leaves the caller's frame untouched.
        TMainModel titled = frame;
        if (!anim.GetValue(i).empty()) titled.m_sample = anim.GetValue(i);
        return TXYZ::FrameText(titled);
    }
    // Each SD record ends with the "$$$$" delimiter, so the records join into one SD file.
    case EFrameFormat::Sdf: return MolFileText(frame) + "$$$$\n";
    case EFrameFormat::Gro: return TGro::FrameText(frame, GroTitle(anim, frame, i));
    // Zvm and None give no text; Zvm frames are written through SaveModelFrames or SaveModelFile
    // instead.
    default: return {};
    }
}

// Frame i as a full model: a copy of the stored one, or shown with its positions.
bool FrameModel(const TAnimationModel& anim, const TMainModel& shown, int i, TMainModel& frame)
{
    // For a trajectory, LoadC keeps the model's atoms when their count matches and only replaces
    // positions, so shown supplies everything but coordinates; for model kinds the copy is
    // overwritten by the stored frame.
    frame = shown;
    return anim.LoadC(i, frame);
}

bool Unsupported(const std::string& file, std::string& error)
{
    // Returns false so callers can end with return Unsupported(...).
    error = "ERROR: Frames cannot be saved as " + file + ": use .xyz, .sdf, .zvm, .gro or .xtc.";
    return false;
}

const TSequenceWriter* SequenceWriterFor(const std::string& file)
{
    const auto& writers = FileFormats().sequenceWriters;
    const auto found = writers.find(LowerExtension(file));
    // An extension registered with an empty writer counts as absent, so callers never invoke an
    // empty function.
    return found == writers.end() || !found->second ? nullptr : &found->second;
}

// The callbacks capture anim and shown by reference, so the sequence must be used while both still
// exist; both callers hand it straight to the writer.
RFrameSequence AnimationFrames(const TAnimationModel& anim, const TMainModel& shown)
{
    RFrameSequence frames;
    frames.nFrame = anim.GetNframe();
    frames.frame = [&](int i, TMainModel& frame) { return FrameModel(anim, shown, i, frame); };
    // Trajectories report their recorded step, model sequences the 0-based frame index.
    frames.step = [&](int i) { return anim.IsTrajectory() ? anim.m_Traj.trj_step[static_cast<size_t>(i)] : i; };
    frames.timePs = [&](int i) { return anim.GetTimePs(i); };
    return frames;
}

// A single frame at step 0 and time 0, so a sequence format still gets the shown structure when
// there is no animation.
RFrameSequence StructureAlone(const TMainModel& shown)
{
    RFrameSequence frames;
    frames.nFrame = 1;
    frames.frame = [&](int, TMainModel& frame) {
        frame = shown;
        return true;
    };
    frames.step = [](int) { return int64_t{0}; };
    frames.timePs = [](int) { return 0.0; };
    return frames;
}

} // namespace

bool SaveAllFrames(const std::string& file, const TAnimationModel& anim, const TMainModel& shown, std::string& error)
{
    const EFrameFormat format = FormatOf(file);
    const TSequenceWriter* writer = SequenceWriterFor(file);
    // The writer is checked as well, because an extension such as xtc has no EFrameFormat but can
    // still be written.
    if (format == EFrameFormat::None && !writer) return Unsupported(file, error);
    if (anim.GetNframe() == 0) {
        error = "ERROR: There are no frames to save.";
        return false;
    }
    // A sequence writer takes precedence over the built-in formats for its extension.
    if (writer) return (*writer)(file, AnimationFrames(anim, shown), error);
    if (format == EFrameFormat::Zvm) {
        // ZVM is saved as one group of models, so all frames are loaded into memory first; the
        // first frame that fails to load stops the save and is reported with its 1-based number.
        TGroup<TMainModel> models;
        for (int i = 0; i < anim.GetNframe(); ++i) {
            TMainModel frame;
            if (!FrameModel(anim, shown, i, frame)) return error = "ERROR: Frame " + std::to_string(i + 1) +
                                                                    " cannot be loaded.", false;
            models.Add(std::move(frame));
        }
        return SaveModelFrames(file, models, error);
    }
    // Frame by frame into the file, so a long trajectory never exists twice in memory.
    bool loaded = true;
    // Loading stops at the first frame that fails; afterwards loaded tells whether a failure came
    // from loading or from the stream.
    const bool written = WriteFileAtomically(file, [&](std::ostream& out) {
        TMainModel frame;
        for (int i = 0; i < anim.GetNframe() && loaded; ++i) {
            loaded = FrameModel(anim, shown, i, frame);
            if (loaded) out << FrameText(format, anim, frame, i);
        }
        return loaded && static_cast<bool>(out);
    });
    if (written) return true;
    // loaded chooses between the two messages: true means the stream or the file write failed,
    // false means a frame could not be loaded.
    error = loaded ? "ERROR: Failed to write " + file : "ERROR: A frame cannot be loaded; " + file + " was not written.";
    return false;
}

std::string SeparateFrameName(const std::string& file, int i)
{
    // For example, "out/run.xyz" with i 0 gives "out/run_1.xyz"; a name without an extension,
    // "out/run", gives "out/run_1".
    std::filesystem::path p(file);
    const std::string ext = p.extension().string();
    p.replace_extension();
    return p.string() + "_" + std::to_string(i + 1) + ext;
}

bool SaveFramesSeparately(const std::string& file, const TAnimationModel& anim, const TMainModel& shown,
                          std::string& error)
{
    const EFrameFormat format = FormatOf(file);
    // Only the four frame formats are accepted here; an extension that has only a sequence writer
    // is reported as unsupported.
    if (format == EFrameFormat::None) return Unsupported(file, error);
    // With no frames nothing is written and the result is true. Files already written for earlier
    // frames stay when a later frame fails.
    for (int i = 0; i < anim.GetNframe(); ++i) {
        TMainModel frame;
        if (!FrameModel(anim, shown, i, frame)) {
            error = "ERROR: Frame " + std::to_string(i + 1) + " cannot be loaded.";
            return false;
        }
        const std::string name = SeparateFrameName(file, i);
        const bool ok = format == EFrameFormat::Zvm ? SaveModelFile(name, frame, error)
                                                    : WriteFileAtomically(name, FrameText(format, anim, frame, i));
        if (!ok) {
            // A message already in error is kept; otherwise a generic one names the file.
            if (error.empty()) error = "ERROR: Failed to write " + name;
            return false;
        }
    }
    return true;
}

bool IsSequenceFile(const std::string& file) { return SequenceWriterFor(file) != nullptr; }

bool SaveSequenceFile(const std::string& file, const TAnimationModel& anim, const TMainModel& shown,
                      std::string& error)
{
    const TSequenceWriter* writer = SequenceWriterFor(file);
    if (!writer) return Unsupported(file, error);
    // With no frames the shown structure is written alone, so a single structure can still be
    // saved in a sequence format.
    return (*writer)(file, anim.GetNframe() > 0 ? AnimationFrames(anim, shown) : StructureAlone(shown), error);
}
