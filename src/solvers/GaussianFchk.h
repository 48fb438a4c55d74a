#pragma once
#include "solvers/QMProp.h"

#include <map>
#include <string>
#include <vector>

class TMainModel;

// The records of a formatted checkpoint file: each named scalar or array,
// numbers as doubles (integers included), text arrays joined.
struct RFchkRecords {
    std::string title;
    std::string jobLine;
    std::map<std::string, std::vector<double>> numbers;
    std::map<std::string, std::string> texts;

    const std::vector<double>* Find(const std::string& name) const;
    double Scalar(const std::string& name, double fallback) const;
};

// False when the file cannot be read or is not a formatted checkpoint.
bool ReadFchkRecords(const std::string& file, RFchkRecords& records, std::string& error);
// Structure (bohr converted to angstrom), electron counts, orbital energies
// and coefficients; false when the records hold no atoms.
bool FchkToModel(const RFchkRecords& records, TMainModel& model, TQMProp& prop);
// The dispatcher's entry; "ERROR: Failed to read the fchk file." on failure.
bool ReadGaussianFchkFile(const std::string& file, TMainModel& model, std::string& error);
