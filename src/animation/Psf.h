#pragma once
#include <string>

class TMainModel;

// A CHARMM/NAMD/X-PLOR protein structure file as the topology of a
// trajectory: atoms with names, residues and segments (as chains), elements
// told by mass, and the bonds it lists. Positions are zero until a frame is
// loaded. False with error set when the atom section is missing or damaged.
bool ReadPsf(const std::string& file, TMainModel& model, std::string& error);
