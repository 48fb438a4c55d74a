#pragma once
#include "fileio/Json.h"

#include <string>

class TMainModel;

// What a "-json FILE" run reports: the current structure ("atoms" as
// [symbol, x, y, z] in Å; "cell" as three vectors in Å and "space_group" as
// spglib finds it when periodic) and
// whatever results were read with it. Keys a structure lacks are left out.
RJson BatchJson(const TMainModel& model);

// Writes BatchJson(model) to path; reports a failure on the console.
bool WriteBatchJson(const std::string& path, const TMainModel& model);
