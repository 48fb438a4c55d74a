#pragma once
#include "solvers/MopacResults.h"

#include <string>

// Readers of the files a MOPAC run leaves. Each replaces prop with what its
// file holds; false after a message naming the file (and the line, for
// malformed content), prop untouched, when the file cannot be read or holds
// no result.

// Whether a file is the text output of a MOPAC run (its banner names the program).
bool IsMopacOutput(const std::string& file);

// ".out": heat of formation, total energy, empirical formula, the last
// Cartesian geometry, net atomic charges, dipole, vibrations, the heat of
// each optimisation cycle and whether the job ended normally.
bool ReadMopacOut(const std::string& path, RMopacResults& prop);
// ".arc": heat of formation, total energy and the final geometry (Cartesian
// or internal coordinates).
bool ReadMopacArc(const std::string& path, RMopacResults& prop);
// ".mgf" (formatted graphics file): atoms, positions and charges.
bool ReadMopacMgf(const std::string& path, RMopacResults& prop);
