#pragma once
#include <string>

// The entry point of the SMILES module (lib/zelvane/ under the program's
// prefix), found with dlsym by this name.
inline constexpr const char* kSmilesPluginFile = "libzelvane_smiles3d.so";
inline constexpr const char* kSmilesPluginEntry = "ZvSmilesToXyz";
extern "C" {
using TSmilesToXyz = bool (*)(const char* smiles, std::string* xyz, std::string* error);
bool ZvSmilesToXyz(const char* smiles, std::string* xyz, std::string* error);
}
