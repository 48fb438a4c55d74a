#pragma once
#include "animation/AnimationModel.h"

#include <optional>
#include <string>
#include <utility>

// Handing a trajectory to the MD analysis tool: the frames are written as an
// animated GRO file, which the tool reads from the argument named here.
enum class EMdAnalysis { MSD, RDF, Displacement };

struct RMdAnalysisInput {
    std::string file;     // the animated GRO file written
    std::string argument; // "anim_gro", or "traj" for displacement
};

// The default file for a sequence: its source file (or, without one, the
// shown model's file) with "_ani" appended and the extension ".gro"; empty
// when neither has a name.
std::string AnimatedGroName(const TAnimationModel& anim, const TMainModel& shown);

// Writes every frame as an animated GRO file; false with error set.
bool SaveGroAnim(const std::string& file, const TAnimationModel& anim, const TMainModel& shown, std::string& error);

// Whether the frames' times are not evenly spaced.
bool HasVariableTimeStep(const TAnimationModel& anim);

// False after a message when the analysis does not apply: MSD needs a
// constant time step, displacement a multi-selected group of atoms in shown.
bool MdAnalysisApplies(EMdAnalysis kind, const TAnimationModel& anim, const TMainModel& shown);
// Writes the sequence to file (the default name when empty) and says what to
// give the tool; nothing after a message when the file cannot be written.
std::optional<RMdAnalysisInput> WriteMdAnalysisInput(EMdAnalysis kind, const TAnimationModel& anim,
                                                     const TMainModel& shown, std::string file = {});
// MdAnalysisApplies, then WriteMdAnalysisInput.
std::optional<RMdAnalysisInput> CalcMdAnalysis(EMdAnalysis kind, const TAnimationModel& anim,
                                               const TMainModel& shown, std::string file = {});
inline std::optional<RMdAnalysisInput> CalcMSD(const TAnimationModel& anim, const TMainModel& shown,
                                               std::string file = {})
{
    return CalcMdAnalysis(EMdAnalysis::MSD, anim, shown, std::move(file));
}
inline std::optional<RMdAnalysisInput> CalcRDF(const TAnimationModel& anim, const TMainModel& shown,
                                               std::string file = {})
{
    return CalcMdAnalysis(EMdAnalysis::RDF, anim, shown, std::move(file));
}
inline std::optional<RMdAnalysisInput> CalcDisplacement(const TAnimationModel& anim, const TMainModel& shown,
                                                        std::string file = {})
{
    return CalcMdAnalysis(EMdAnalysis::Displacement, anim, shown, std::move(file));
}

// "msd", "rdf" or "displacement"; nothing for another name.
std::optional<EMdAnalysis> MdAnalysisByName(const std::string& name);
// A line saying where the file went and under which argument the tool takes it.
std::string MdAnalysisReport(const RMdAnalysisInput& input);
