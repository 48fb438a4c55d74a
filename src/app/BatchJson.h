#pragma once
#include "fileio/Json.h"

#include <string>

class TAnimationModel;
class TGroTop;
class TMainModel;

// What a "-json FILE" run reports: the current structure ("atoms" as
// [symbol, x, y, z] in Å; "cell" as three vectors in Å and "space_group" as
// spglib finds it when periodic), the results read with it (the model's
// calculation result), and the frames of anim when given. Keys a structure
// lacks are left out. A topology given adds "topology".
RJson BatchJson(const TMainModel& model, const TAnimationModel* anim = nullptr, const TGroTop* top = nullptr);

// Writes doc to path; reports a failure on the console.
bool WriteJsonDocument(const std::string& path, const RJson& doc);
