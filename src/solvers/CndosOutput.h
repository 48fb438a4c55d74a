#pragma once
#include "solvers/QMOutput.h"

#include <string>
#include <vector>

// Whether a file is the listing of a CNDO/S run.
bool IsCndosOutput(const std::string& file);

// The listing's geometry, charge and multiplicity, orbital energies and the
// singlet and triplet excited states of its CI, for the UV-Vis window and
// "-json". A listing cut short yields what was read, with a warning.
RQMOutput ParseCndosOutput(const std::vector<std::string>& lines);

bool ReadCndosOutputFile(const std::string& file, TMainModel& model, std::string& error);
