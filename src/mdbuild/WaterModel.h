#pragma once
#include "model/MainModel.h"

#include <string>

// The rigid water models the MD set-ups offer, in this order; 5 stands for a
// model that is not recognised.
enum EWaterModel : int {
    WATER_SPCE = 0,
    WATER_SPC = 1,
    WATER_TIP3P = 2,
    WATER_TIP4P = 3,
    WATER_TIP5P = 4,
    WATER_UNKNOWN = 5,
};

class TWaterModel {
public:
    // Empty for SPC, TIP3P and unknown models, which the lists do not offer.
    static std::string WaterModelToLabel(EWaterModel model);
    static EWaterModel LabelToWaterModel(const std::string& label);
    // "spce", "spc", "tip3p", "tip4p", "tip5p".
    static std::string WaterModelToGroWaterName(EWaterModel model);
    static EWaterModel GroWaterNameToWaterModel(const std::string& name);
    // The GROMACS coordinate file of a box of that water.
    static std::string GetWaterGroFile(EWaterModel model);
    static std::string GetWaterGroFile(const std::string& label) { return GetWaterGroFile(LabelToWaterModel(label)); }
    static int GetNsiteWater(EWaterModel model);
    static int GetNsiteWater(const std::string& label) { return GetNsiteWater(LabelToWaterModel(label)); }

    // One molecule with the model's charges and bonds, all positions zero.
    static TMainModel GetModelWaterNoPos(EWaterModel model);
    // The same molecule in the model's geometry (Å), oxygen at the origin.
    static TMainModel GetModelWater(EWaterModel model);
    // The model whose charges these are (tolerance 0.001 each).
    static EWaterModel GetWaterModel(int nSite, double chargeNeg, double chargeH);
};
