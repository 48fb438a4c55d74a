#pragma once

// A position kept in single precision: MD programs write their frames in
// single precision (XTC rounds further still), so doubles would only double
// the memory of a long trajectory without adding information.
struct RVector3f {
    float x = 0.f, y = 0.f, z = 0.f;
};
