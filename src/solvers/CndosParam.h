#pragma once
#include "solvers/ParamCommon2.h"

#include <string>
#include <vector>

// The CNDO/S keyword set behind its set-up ("cndset" files): title, charge,
// multiplicity, which CI states to compute and how many orbitals enter the CI.
class TCndosParam : public TParamCommon2 {
public:
    TCndosParam();

    // "CNDO/S <title>", the control line, the coordinate placeholder, "END".
    std::vector<std::string> GetKeyword() const;
    // Reads a keyword text written by GetKeyword back; control words it does
    // not know go to OTHERS.
    void SetFromKeyword(const std::vector<std::string>& lines);
};

// The keyword text of the built-in set: singlet and triplet states.
std::vector<std::string> GetCndosKeywordDefault();
// The set a job's keyword text was made from, saved as file ("used.cndset").
bool SaveCndosUsedSet(const std::vector<std::string>& keyword, const std::string& file);
