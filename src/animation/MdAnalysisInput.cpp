/*
 * Prepares a trajectory for the MD analysis tool. CalcMdAnalysis first checks through
 * MdAnalysisApplies that the analysis fits the data. WriteMdAnalysisInput then saves every frame
 * as an animated .gro file, by default beside the source, and returns that file with the argument
 * the tool takes. Each refusal or failed write is reported through ShowMessage and yields no
 * result.
 */
#include "animation/MdAnalysisInput.h"
#include "animation/AnimationExport.h"
#include "fileio/FileExtension.h"
#include "model/Message.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

std::string AnimatedGroName(const TAnimationModel& anim, const TMainModel& shown)
{
    const std::string source = anim.m_sFilePath.empty() ? shown.GetFilePath() : anim.m_sFilePath;
    if (source.empty()) return {};
    std::filesystem::path path(source);
    // replace_extension() with no argument drops the extension: "/run/md.traj" becomes
    // "/run/md_ani.gro".
    path.replace_extension();
    return path.string() + "_ani.gro";
}

bool SaveGroAnim(const std::string& file, const TAnimationModel& anim, const TMainModel& shown, std::string& error)
{
    // The tool tells the format by the extension, so nothing else is written.
    if (LowerExtension(file) != "gro") {
        error = "ERROR: An animated gro file must end in .gro: " + file;
        return false;
    }
    return SaveAllFrames(file, anim, shown, error);
}

bool HasVariableTimeStep(const TAnimationModel& anim)
{
    const int n = anim.GetNframe();
    // Two frames give only one interval, so at least three are needed; a negative first time also
    // counts as even spacing.
    if (n < 3 || anim.GetTimePs(0) < 0.0) return false;
    const double step = anim.GetTimePs(1) - anim.GetTimePs(0);
    // Times pass through text with a few decimals: a relative tolerance.
    const double tolerance = 1e-6 * std::max(1.0, std::abs(step));
    for (int i = 2; i < n; ++i)
        if (std::abs(anim.GetTimePs(i) - anim.GetTimePs(i - 1) - step) > tolerance) return true;
    return false;
}

bool MdAnalysisApplies(EMdAnalysis kind, const TAnimationModel& anim, const TMainModel& shown)
{
    // Only sequences whose program is "QE MD" are checked for an uneven step.
    if (kind == EMdAnalysis::MSD && anim.m_sProg == "QE MD" && HasVariableTimeStep(anim)) {
        ShowMessage("Note: MSD calculation for variable time step is not currently supported. Ask to Zelvane "
                    "support desk.",
                    EMsgType::Information);
        return false;
    }
    if (kind == EMdAnalysis::Displacement && shown.m_iMultiSelect.Empty()) {
        ShowMessage("Select a group of atoms on the main window.", EMsgType::Warning);
        return false;
    }
    return true;
}

std::optional<RMdAnalysisInput> WriteMdAnalysisInput(EMdAnalysis kind, const TAnimationModel& anim,
                                                     const TMainModel& shown, std::string file)
{
    if (file.empty()) file = AnimatedGroName(anim, shown);
    std::string error;
    if (file.empty()) error = "ERROR: The trajectory has no file name to put the animated gro file beside.";
    else if (SaveGroAnim(file, anim, shown, error))
        return RMdAnalysisInput{file, kind == EMdAnalysis::Displacement ? "traj" : "anim_gro"};
    ShowMessage(error, EMsgType::Error);
    return std::nullopt;
}

std::optional<RMdAnalysisInput> CalcMdAnalysis(EMdAnalysis kind, const TAnimationModel& anim,
                                               const TMainModel& shown, std::string file)
{
    if (!MdAnalysisApplies(kind, anim, shown)) return std::nullopt;
    return WriteMdAnalysisInput(kind, anim, shown, std::move(file));
}

std::optional<EMdAnalysis> MdAnalysisByName(const std::string& name)
{
    // Names match exactly and in lower case; "MSD" yields nothing.
    if (name == "msd") return EMdAnalysis::MSD;
    if (name == "rdf") return EMdAnalysis::RDF;
    if (name == "displacement") return EMdAnalysis::Displacement;
    return std::nullopt;
}

std::string MdAnalysisReport(const RMdAnalysisInput& input)
{
    return "The trajectory was written to " + input.file + "; the MD analysis tool takes it as " + input.argument +
           ".";
}
