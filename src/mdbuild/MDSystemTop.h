#pragma once
#include "mdbuild/WaterModel.h"

#include <string>
#include <utility>
#include <vector>

class TMainModel;

// The [ molecules ] rows of a built system: each molecule is a run of atoms
// with one residue name and number; neighbouring molecules of one name count
// together.
std::vector<std::pair<std::string, long long>> SystemMoleculeRows(const TMainModel& model);

// A .top for the system that includes the GROMACS force field forceField
// ("oplsaa" for oplsaa.ff), its water model and ions, and "<name>.itp" for
// any other molecule, then lists the molecules in order.
std::string SystemTopText(const TMainModel& model, const std::string& forceField, EWaterModel water);
// Writes it; molecules without a topology of their own are named in a warning.
bool WriteSystemTop(const std::string& file, const TMainModel& model, const std::string& forceField,
                    EWaterModel water);
