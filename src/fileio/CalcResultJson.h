#pragma once
#include "fileio/Json.h"

struct RCalcResult;

// The keys of a solver result, in the order a "-json" document lists them:
// the run's identity before the structure, the computed values after it.
// Absent values are left out.
void AddCalcResultHead(const RCalcResult& result, RJson& doc);
void AddCalcResultValues(const RCalcResult& result, RJson& doc);
