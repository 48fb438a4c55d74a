#pragma once
#include "fileio/Json.h"
#include "model/Model.h"

// "space_group": {"number", "symbol"} of a periodic structure as spglib finds
// it, or {"error"} when the analysis is refused or fails; nothing without a cell.
void AddSpaceGroupJson(const TModel& model, RJson& doc);
