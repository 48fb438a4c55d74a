#pragma once
#include "animation/AnimationModel.h"
#include "fileio/Json.h"

// The sequence in a run's JSON report: "frames" (1 for a single structure),
// "frame" (1-based, the current one), "box" of the current structure as
// [a, b, c, alpha, beta, gamma] (Å, degrees) when it has a cell, and
// "time_ps" of the current frame when the source gives times.
void AddAnimationJson(RJson& doc, const TAnimationModel& anim, const TMainModel& model);
