#pragma once
#include "solvers/QMOutput.h"

#include <string>
#include <vector>

// Whether a file is the text output of an NWChem run.
bool IsNWChemOutput(const std::string& file);

// Geometries with their energies, SCF/DFT, MP2 and CCSD(T) energies,
// Mulliken charges, projected normal modes with IR intensities, TDDFT roots
// and orbital energies. A truncated output yields what was read up to there,
// with a warning.
RQMOutput ParseNWChemOutput(const std::vector<std::string>& lines);

bool ReadNWChemOutputFile(const std::string& file, TMainModel& model, std::string& error);
bool ReadNWChemOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error);
