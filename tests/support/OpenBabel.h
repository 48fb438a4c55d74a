#pragma once
#include "model/MainModel.h"

#include <optional>
#include <string>
#include <vector>

// Open Babel as referee: what it reads from a file, converted to an SD file
// and read back through the program's SD reader (a clean V2000/V3000 text,
// so the comparison tests the other format's reader).
bool OpenBabelPresent();
// Every molecule obabel finds in file read as inFormat, after the given
// obabel options (such as "-h"); nullopt when the conversion fails.
std::optional<std::vector<TMainModel>> OpenBabelModels(const std::string& file, const std::string& inFormat,
                                                       const std::vector<std::string>& options = {});
