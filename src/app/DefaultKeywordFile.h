#pragma once
#include <string>
#include <vector>

// A solver's default keyword text ("gauss_default.zvx", ...) in the user's
// preference folder, saved and cleared from its set-up dialog.
std::string DefaultKeywordPath(const std::string& fileName);
// Writes the text and says whether it worked.
void SaveDefaultKeywordFile(const std::string& fileName, const std::vector<std::string>& keyword);
// Asks, then removes the file; false when the user declined.
bool ClearDefaultKeywordFile(const std::string& fileName);
