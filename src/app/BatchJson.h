#pragma once
#include "fileio/Json.h"

#include <string>

class TAnimationModel;
class TMainModel;
struct TQMProp;

// What a "-json FILE" run reports: the current structure ("atoms" as
// [symbol, x, y, z] in Å; "cell" as three vectors in Å and "space_group" as
// spglib finds it when periodic), whatever results were read with it, and
// the frames of anim when given. Keys a structure lacks are left out.
// With results: "program", "normal_termination", "final_energy" and
// "heat_of_formation" (kcal/mol), "total_energy_ev", "charges" {"mulliken"},
// "dipole" (debye) and "frequencies" (cm^-1), each where read. With frames:
// "frames", "frame", "box" and "time_ps".
RJson BatchJson(const TMainModel& model, const TQMProp* results = nullptr, const TAnimationModel* anim = nullptr);

// Writes BatchJson to path; reports a failure on the console.
bool WriteBatchJson(const std::string& path, const TMainModel& model, const TQMProp* results = nullptr,
                    const TAnimationModel* anim = nullptr);
