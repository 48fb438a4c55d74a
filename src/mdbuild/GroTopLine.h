#pragma once
#include <string>
#include <string_view>
#include <vector>

// The marker a topology written by the program carries for its force field.
inline constexpr std::string_view kForceFieldMarker = "Force field selected on Zelvane";

// A topology line without its comment, trimmed, runs of blanks as one.
std::string NormaliseTopLine(std::string_view line);
// The blank-separated words of a normalised line.
std::vector<std::string> TopFields(std::string_view line);
