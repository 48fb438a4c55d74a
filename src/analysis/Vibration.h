#pragma once
#include "model/Group.h"
#include "model/Vector3.h"

#include <vector>

// Positions of a vibrating structure: base + sin(phase) * magnitude * displacement
// per atom (atoms without a displacement stay).
TGroup<RVector3> VibrationPositions(const TGroup<RVector3>& base, const std::vector<RVector3>& displacement,
                                    double magnitude, double phase);
// One period in frames steps, for the animation panel.
std::vector<TGroup<RVector3>> VibrationFrames(const TGroup<RVector3>& base, const std::vector<RVector3>& displacement,
                                              double magnitude, int frames);
