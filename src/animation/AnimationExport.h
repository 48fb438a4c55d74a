#pragma once
#include "animation/AnimationModel.h"

#include <string>

// Writing the frames of a sequence. The kind follows the extension: "xyz",
// "sdf"/"sd", "zvm", "gro" (an animated GRO file with the time of each
// frame in its title) or a format with a sequence writer ("xtc"). shown is the structure whose atoms the frames of a
// trajectory are put into. False with error set; nothing is left half-written.
bool SaveAllFrames(const std::string& file, const TAnimationModel& anim, const TMainModel& shown,
                   std::string& error);
// One file per frame, named after file with "_<frame number>" before the extension.
bool SaveFramesSeparately(const std::string& file, const TAnimationModel& anim, const TMainModel& shown,
                          std::string& error);
// The name SaveFramesSeparately gives frame i (0-based).
std::string SeparateFrameName(const std::string& file, int i);

// Whether the extension of file names a format with a sequence writer.
bool IsSequenceFile(const std::string& file);
// Every frame of anim into such a file, or shown alone as one frame when anim has none.
bool SaveSequenceFile(const std::string& file, const TAnimationModel& anim, const TMainModel& shown,
                      std::string& error);
