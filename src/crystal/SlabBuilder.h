#pragma once
#include "model/Group.h"
#include "model/MainModel.h"

#include <string>
#include <vector>

// What the slab dialog and the "-slab" option ask for, as typed.
struct RSlabRequest {
    bool bSlabSizeInNum = true; // size in layers, else in angstrom
    bool bCAxis = false;        // c as nearly normal to the surface as possible
    bool bConvHex = false;      // start from the conventional standard cell
    std::string sSlabSize = "2";
    std::string sMillerH = "1", sMillerK = "0", sMillerL = "0";
    std::string sSuperA = "1", sSuperB = "1";
};

// Where SetFinalModel puts the slab along the new c.
enum class ESlabPlacement : int {
    Centre = 0, // the middle of the slab at half of c
    Bottom = 1, // the slab's lowest atom at the origin, the vacuum above it
    Top = 2,    // the slab's highest atom at the top of c, the vacuum below it
};

// Surface slabs cut by the slab script (pymatgen's SlabGenerator) in a work
// folder; every failure shows its message and changes nothing.
class TSlabBuilderCore {
public:
    // Runs the script on the model and loads each slab it wrote. dRange holds
    // the fractional c of each slab's lowest and highest atom, two per slab.
    static bool GenerateCandidates(const RSlabRequest& request, const TMainModel& ModelOri, int& nSlab,
                                   std::vector<double>& dRange, TGroup<TMainModel>& Models);
    // Candidate iTarget with c rescaled to sTotal angstrom (at least the slab's
    // own extent along c), placed by iPos (ESlabPlacement); bonds perceived.
    static bool SetFinalModel(int iTarget, const TGroup<TMainModel>& Models, const std::vector<double>& dRange,
                              const std::string& sTotal, int iPos, TMainModel& ModelEdit);
    // Both, into model, then the Z-matrix; the first candidate is taken.
    static bool Generate(const RSlabRequest& request, const std::string& sTotal, int iPos, TMainModel& model);

    // The log lines "num slab:", "slab begin:", "slab end:"; false after the
    // message when they do not fit together.
    static bool ParseLog(const std::string& log, int& nSlab, std::vector<double>& dRange);
};
