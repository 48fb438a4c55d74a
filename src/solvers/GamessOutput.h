#pragma once
#include "solvers/QMOutput.h"

#include <string>
#include <vector>

// Whether a file is the text output of a GAMESS (or Firefly) run.
bool IsGamessOutput(const std::string& file);

// Geometries with their energies, SCF/DFT, MP2 and CCSD(T) energies,
// Mulliken charges, normal modes with IR and Raman intensities, TDDFT
// states and orbital energies. A truncated or garbled output yields what
// was read up to there, with a warning.
RQMOutput ParseGamessOutput(const std::vector<std::string>& lines);

// Dispatcher entries: the final geometry and results, alone or with the
// geometries of an optimisation as frames.
bool ReadGamessOutputFile(const std::string& file, TMainModel& model, std::string& error);
bool ReadGamessOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error);
