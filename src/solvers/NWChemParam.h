#pragma once
#include "solvers/ParamCommon2.h"

#include <string>
#include <vector>

class TMainModel;

// The fixed names of an NWChem job's files inside its working folder.
inline constexpr const char* kNWChemJobInput = "nw.nw";
inline constexpr const char* kNWChemJobOutput = "nw.out";
inline constexpr const char* kNWChemDefaultFile = "nwchem_default.zvx";
// Where the atoms go in the keyword text.
inline constexpr const char* kNWChemCoordinates = "%ZV_XYZ%";

// The NWChem keyword set behind its set-up ("nwset" files): theory, task,
// functional, basis, charge and multiplicity.
class TNWChemParam : public TParamCommon2 {
public:
    TNWChemParam();

    // The input text with the coordinate placeholder: title, charge,
    // geometry, basis, the theory's block and the task lines.
    std::vector<std::string> GetKeyword() const;
    // Reads a keyword text written by GetKeyword back; lines it does not
    // know go to OTHERS.
    void SetFromKeyword(const std::vector<std::string>& lines);
    // Messages for values that are not numbers where numbers are needed.
    bool IsValid();
};

// The keyword text of the built-in default set: B3LYP optimisation.
std::vector<std::string> GetNWChemKeywordDefault();
// The user's "nwchem_default.zvx" when it exists and is NWChem's, else the default.
std::vector<std::string> GetNWChemInitialKeyword();
// Whether a keyword text is NWChem's: a coordinate placeholder and a "task" line.
bool IsNWChemKeyword(const std::vector<std::string>& lines);
// The keyword text with the placeholder replaced by the structure's atoms.
std::string NWChemInputText(const std::vector<std::string>& keyword, const TMainModel& model);
// The dispatcher's writer: the structure's NWChem keywords, or the initial set.
bool SaveNWChemInput(const std::string& file, const TMainModel& model, std::string& error);
