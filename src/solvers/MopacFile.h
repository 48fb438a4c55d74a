#pragma once
#include <optional>
#include <string>

class TMainModel;

// The MOPAC input for a structure from its stored keyword text: the lines
// before the placeholder unchanged, the coordinates as Z-matrix
// ("%ZV_ZMAT%") or Cartesian ("%ZV_XYZ%", "%ZV_COORD%") lines with their
// optimisation flags, an empty line, then the lines after the placeholder.
// nullopt after the message when the keywords are not MOPAC's or a Z-matrix
// is asked for but the structure has none.
std::optional<std::string> MopacInputText(const TMainModel& model);
// Writes MopacInputText to fileName; false after a message.
bool SaveMopac(const std::string& fileName, const TMainModel& model);
