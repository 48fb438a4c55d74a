#pragma once
#include "animation/AnimationModel.h"
#include "fileio/Gro.h"

#include <string>

// Opening files that may hold several frames. Failures show one message and
// leave model and anim as they were; a damaged end of a trajectory keeps
// the complete frames and warns.

// Any structure file: a multi-frame one (XYZ, SD, MOL2, ".zvm", PDB with
// models, GRO with several frames) fills anim and shows its first frame in
// model; a single structure clears anim. A PSF file opens as a topology
// without positions; an XTC, TRR or DCD file opens with the GRO, PDB or PSF
// file of the same name beside it.
bool OpenWithFrames(const std::string& file, TMainModel& model, TAnimationModel& anim,
                    const TReadProgress& progress = {});
// The frames of a trajectory file onto the atoms of model (the shown
// structure); frame 1 is then shown.
bool AttachTrajectory(const std::string& file, TMainModel& model, TAnimationModel& anim,
                      const TReadProgress& progress = {});
// Progress of a long read through the message routine (no cancelling).
TReadProgress ReportingProgress(const std::string& what);
// Frame n (1-based; negative counts from the end) into model.
bool SelectFrame(int n, TMainModel& model, TAnimationModel& anim);
