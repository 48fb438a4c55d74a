/*
 * Builds displaced copies of a structure to show a vibration. Each atom moves along its
 * displacement by sin(phase) times magnitude, and a row of such copies over one period becomes
 * animation frames.
 */
#include "analysis/Vibration.h"

#include <cmath>
#include <numbers>

TGroup<RVector3> VibrationPositions(const TGroup<RVector3>& base, const std::vector<RVector3>& displacement,
                                    double magnitude, double phase)
{
    TGroup<RVector3> positions = base;
    const double factor = std::sin(phase) * magnitude;
    for (int i = 0; i < positions.GetCount() && i < static_cast<int>(displacement.size()); ++i)
        positions[i] = positions[i] + displacement[static_cast<size_t>(i)] * factor;
    return positions;
}

std::vector<TGroup<RVector3>> VibrationFrames(const TGroup<RVector3>& base, const std::vector<RVector3>& displacement,
                                              double magnitude, int frames)
{
    std::vector<TGroup<RVector3>> result;
    for (int k = 0; k < frames; ++k)
        result.push_back(VibrationPositions(base, displacement, magnitude, 2 * std::numbers::pi * k / frames));
    return result;
}
