#pragma once
#include "model/MainModel.h"

#include <string>
#include <utility>
#include <vector>

// Real structure files written by other programs, kept in tests/data/.

std::string FixturePath(const std::string& relative);
// The files of a fixture folder, sorted; empty when the folder is missing.
std::vector<std::string> FixtureFiles(const std::string& folder);

// Every record or molecule of a MOL, SD or MOL2 fixture through the
// program's own readers, bonds as the file gives them.
std::vector<TMainModel> ReadFixtureModels(const std::string& relative);

// Bonded pairs, lower index first, sorted.
std::vector<std::pair<int, int>> BondPairs(const TGroup<RBond>& bonds);
