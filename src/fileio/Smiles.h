#pragma once
#include <string>

class TMainModel;

// How a SMILES string is turned into 3D coordinates.
enum class ESmilesBuilder {
    Library, // the Open Babel library in this process
    Program, // the configured obabel program
};

// Builds a 3D structure with hydrogens from a SMILES string and perceives its
// bonds. On failure error says why and model is unchanged.
bool ReadSMILES(const std::string& smiles, ESmilesBuilder builder, TMainModel& model, std::string& error);
