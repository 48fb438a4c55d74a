#pragma once
#include "model/MainModel.h"

#include <string>

// VASP POSCAR and CONTCAR files: old (counts only, atoms "X") and new
// (element line) layouts, Direct or Cartesian. A "Selective dynamics" line is
// skipped and the T/F flags become the atoms' optimisation flags. Lines after
// the atoms are kept as keyword lines after "%ZV_COORD%".
class TPOSCAR {
public:
    // RFormatError with the message of the first fault; model unchanged then.
    static bool ReadPOSCAR(const std::string& fName, TMainModel& model);
    // Direct coordinates; "ERROR: Invalid Cell Parameter." for a flat or
    // left-handed cell.
    static bool SavePOSCAR(const std::string& fName, const TMainModel& model);
};
