#pragma once
#include "model/Model.h"

#include <optional>
#include <string>

struct RSpaceGroupResult {
    int number = 0;
    std::string symbol; // short international symbol, "Fm-3m"
};

// Space-group analysis of a periodic structure by spglib. Atoms on one site
// (mixed occupancy) count as one site of their own kind.
class TSpglib {
public:
    // Above this many atoms the user is asked whether to skip the analysis.
    static constexpr int kLargeAtomCount = 5000;
    static constexpr double kSymprec = 1e-3; // angstroms

    // Nothing, with error set, for a structure without a cell, with deuterium,
    // with an element outside the periodic table, or when spglib fails.
    static std::optional<RSpaceGroupResult> Analyse(const TModel& model, std::string& error);
    // Asks first for a large structure; nothing, error empty, when skipped.
    static std::optional<RSpaceGroupResult> AnalyseAsking(const TModel& model, std::string& error);
    // Replaces atoms and cell by the primitive or the standardised
    // conventional cell; false with error and model unchanged on failure.
    static bool MakeStandardCell(TModel& model, bool bPrimitive, std::string& error);
};
