#pragma once
#include "model/Matrix33.h"
#include "model/Vector3.h"

#include <vector>

// The proper rotation R that best maps the centred points of from onto the
// centred points of to (least squares, same count and order): to - c_to is
// about R (from - c_from). The identity when there are fewer than two points.
RMatrix33 BestRotation(const std::vector<RVector3>& from, const std::vector<RVector3>& to);
