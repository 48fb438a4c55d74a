#pragma once
#include <string>
#include <string_view>
#include <vector>

class TMainModel;

// The placeholder a keyword text holds where the Cartesian coordinates go.
inline constexpr std::string_view kXyzPlaceholder = "%ZV_XYZ%";

bool HasXyzPlaceholder(const std::vector<std::string>& keyword);

// The keyword text with every line holding the placeholder replaced by one
// line per atom ("  El  x  y  z", angstrom, dummy atoms left out); each line
// ends with a line break.
std::string ExpandXyzPlaceholder(const std::vector<std::string>& keyword, const TMainModel& model);
