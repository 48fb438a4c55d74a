#pragma once
#include "solvers/QMProp.h"

#include <string>
#include <vector>

// Fills prop afresh from the lines of a Gaussian output: charge and
// multiplicity, orbital energies, excited states (TD, CIS(D), vibronic),
// normal modes and NMR shieldings. Sections cut short keep what they held.
void ReadGaussianProperties(const std::vector<std::string>& lines, TQMProp& prop);
