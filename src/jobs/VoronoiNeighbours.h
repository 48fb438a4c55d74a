#pragma once
#include "model/MainModel.h"

#include <string>
#include <utility>
#include <vector>

// Which atoms share a face of their Voronoi cells, found by a small Python
// script (ASE reads the points, SciPy tessellates them).
class TVoronoiNeighbours {
public:
    struct RRun {
        std::string python;     // interpreter
        std::string workFolder; // emptied and refilled on every run
        int timeoutMs = 0;      // 0: no limit
    };
    // The configured interpreter, the time-out of the preferences and a
    // folder in this instance's temporary folder.
    static RRun DefaultRun();

    static const std::vector<std::string>& ScriptLines();

    // Pairs of atom indices of model whose cells share a face; in a periodic
    // structure, faces with periodic images count too. False, after a
    // message naming the log, when the script fails.
    static bool FindFacePairs(const TModel& model, const RRun& run, std::vector<std::pair<int, int>>& pairs);

    // Appends to the multi-selection every atom that shares a face with a
    // selected atom; with bByMolecule, then whole molecules. The selection
    // stays as it was on failure.
    static bool ExpandSelection(TModel& model, bool bByMolecule, const RRun& run);
};
