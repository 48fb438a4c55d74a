#pragma once
#include "mdbuild/WaterModel.h"
#include "model/MainModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One species row of the cell builder.
struct RMDMol {
    std::string Name;        // "WATER", "[DISPLAYED]", a label, or the SMILES text
    std::string Nmol = "1";  // copies, as typed
    std::string Composition; // as listed
    std::string Density;     // as listed
    int Nsite = 0;           // atoms per molecule
    std::string Filename;    // structure file, or "SMILES"
    double dMass = 0.0;      // u
    bool bInsertRandom = true; // placed by Packmol; false: part of the fixed structure
};

// One build request, numbers as typed. Lengths of the box in nm, angles in degrees.
struct RMDCellBuilderConfig {
    std::string strWaterModel = "3-site (SPC/E)";
    std::string strPackmolTol = "2.0";    // Å
    std::string strPackmolMargin = "1.0"; // Å between box faces and placed molecules
    std::string strPackmolTolFix = "2.0"; // Å, radius of the fixed structure's atoms
    std::string strSeed = "1234567";
    bool bSeed = false; // a random seed
    std::string strBoxA = "3.0", strBoxB = "3.0", strBoxC = "3.0";
    std::string strAnglesBC = "90", strAnglesCA = "90", strAnglesAB = "90";
    std::string strBoxType = "cubic"; // "cubic", "triclinic"
    std::string strDistance = "1.0";  // nm
    bool bDistance = false;
    bool bInsertMol = false;
    bool bUseBalloon = false;
    bool bShiftOrigin = false;
    std::vector<RMDMol> MDmol;

    void Initialize() { *this = RMDCellBuilderConfig{}; }
    EWaterModel GetWaterModel() const { return TWaterModel::LabelToWaterModel(strWaterModel); }
    TMainModel GetModelWaterOne() const { return TWaterModel::GetModelWater(GetWaterModel()); }
    // The count of a row; 0 for a count that is not a whole number.
    static long long GetNmol(const RMDMol& mol);
    long long GetNumMoleDisplayed() const;
    long long GetNumMoleWater() const;
    long long GetNmolTotal() const;
    long long GetNatomTotal() const;
    bool UseDisplayed() const;
    bool UseWater() const;
    bool ContainFixedMole() const;
    // New water model: the water rows take its sites and mass.
    void ChangeWaterModel(const std::string& label);
    // A row filled from a species model (sites, mass, composition).
    static RMDMol MakeRow(const std::string& name, const std::string& filename, const TMainModel& model,
                          const std::string& count, bool bInsertRandom);
};

// Called about ten times a second while Packmol runs, with the last line of
// its log; false stops Packmol and the build.
using TPackmolProgress = std::function<bool(const std::string& lastLogLine)>;

enum class EDensityUnit { GramPerCm3 = 0, KgPerM3 = 1, MolPerL = 2 };

// Builds MD cells by packing species with Packmol in a work folder.
class TMDCellBuilderCore {
public:
    // The built system; no atoms when the build failed (after its message) or
    // was stopped.
    static TMainModel GenerateSystem(const RMDCellBuilderConfig& config, const TMainModel& displayedModel,
                                     const TPackmolProgress& progress = {});

    // Å³ holding totalMass u (or nMol molecules) at the density; nullopt for a
    // density that is not positive.
    static std::optional<double> VolumeFromDensity(double density, EDensityUnit unit, double totalMass,
                                                   long long nMol);
    static double DensityFromVolume(double volume, EDensityUnit unit, double totalMass, long long nMol);
    // "%10.6f" for g/cm³, "%10.3f" for the others.
    static std::string FormatDensity(double density, EDensityUnit unit);
    // The edge (nm) of a cubic box leaving distanceNm between the solute and
    // every face; nullopt after the message when the box type does not allow it.
    static std::optional<double> EdgeFromDistance(const std::string& boxType, const TMainModel& solute,
                                                  double distanceNm);
    // The box a request packs into (Å), before any margin; false for settings
    // that are not numbers in range.
    static bool MakeBox(const RMDCellBuilderConfig& config, const TMainModel& displayedModel, TCell& box);
    // packmol.inp for a fixed part (when hasFixed) and the inserted species
    // (file number, count) in a box in standard orientation.
    static std::string PackmolInput(const RMDCellBuilderConfig& config, bool hasFixed,
                                    const std::vector<std::pair<int, long long>>& species, const TCell& box);
    // The ATOM/HETATM positions of a PDB file; false when there is none.
    static bool ReadPdbPositions(const std::string& file, std::vector<RVector3>& positions);
};
