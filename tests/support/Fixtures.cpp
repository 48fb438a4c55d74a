#include "support/Fixtures.h"
#include "fileio/Mol2.h"
#include "fileio/Sdf.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::string FixturePath(const std::string& relative) { return std::string(ZELVANE_TEST_DATA_DIR "/") + relative; }

std::vector<std::string> FixtureFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FixturePath(folder), ec))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<TMainModel> ReadFixtureModels(const std::string& relative)
{
    const std::string path = FixturePath(relative);
    TGroup<TMainModel> models;
    if (fs::path(path).extension() == ".mol2") TMol2::ReadMol2Models(path, models);
    else TSDF::ReadModels(path, models);
    return models.ToArray();
}

std::vector<std::pair<int, int>> BondPairs(const TGroup<RBond>& bonds)
{
    std::vector<std::pair<int, int>> pairs;
    for (const RBond& b : bonds) pairs.emplace_back(std::min(b.m_iAtom1, b.m_iAtom2), std::max(b.m_iAtom1, b.m_iAtom2));
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
