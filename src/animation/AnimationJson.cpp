/*
 * Adds the frame count, the current frame, the cell and the frame time to a JSON report, counting
 * a structure without frames as a sequence of one.
 */
#include "animation/AnimationJson.h"

void AddAnimationJson(RJson& doc, const TAnimationModel& anim, const TMainModel& model)
{
    const bool sequence = anim.GetNframe() > 0;
    doc.Set("frames", sequence ? anim.GetNframe() : 1);
    doc.Set("frame", sequence ? anim.m_iFrame + 1 : 1);
    RCellLengthAngle la;
    if (model.m_Cell.GetLengthAngles(la)) doc.Set("box", RJson::Array{la.a, la.b, la.c, la.alpha, la.beta, la.gamma});
    if (const double t = anim.GetTimePs(anim.m_iFrame); sequence && t >= 0.0) doc.Set("time_ps", t);
}
