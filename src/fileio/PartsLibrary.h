#pragma once
#include "model/MainModel.h"

#include <string>
#include <vector>

// The fragment library: "<name>.zvy" files in the shipped and the user's
// fragment folders. A fragment file is an XYZ file whose first atom is the
// one that bonds to the host, with coordinates as if the host atom sat at
// the origin (see TEditMenu::AddPart).
class TPartsLibrary {
public:
    // Fragment names (file names without ".zvy"), sorted, each once; a name
    // in a later folder does not repeat an earlier one.
    static std::vector<std::string> ReadPartsList(const std::vector<std::string>& folders);
    // The file of a name: the first folder that has it; empty when none does.
    static std::string FindPart(const std::vector<std::string>& folders, const std::string& name);
    // False, after a message naming the file, when it cannot be read.
    static bool LoadPart(const std::string& file, TMainModel& fragment);
};
