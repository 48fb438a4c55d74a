/*
 * Lists, locates and loads fragment files across an ordered list of folders. Listing merges the
 * names from all folders, lookup takes the first folder that holds the file, and loading reads it
 * as XYZ.
 */
#include "fileio/PartsLibrary.h"
#include "fileio/Xyz.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr const char* kExtension = ".zvy";
}

std::vector<std::string> TPartsLibrary::ReadPartsList(const std::vector<std::string>& folders)
{
    std::vector<std::string> names;
    // The error_code overloads keep a missing or unreadable folder from throwing; such a folder
    // adds no names.
    std::error_code ec;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file(ec) && entry.path().extension() == kExtension)
                names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string TPartsLibrary::FindPart(const std::vector<std::string>& folders, const std::string& name)
{
    std::error_code ec;
    for (const std::string& folder : folders) {
        const fs::path file = fs::path(folder) / (name + kExtension);
        if (fs::is_regular_file(file, ec)) return file.string();
    }
    return {};
}

bool TPartsLibrary::LoadPart(const std::string& file, TMainModel& fragment)
{
    TMainModel read;
    if (!TXYZ::ImportOne(file, read)) return false;
    // fragment is assigned only after a complete read, so a failed read leaves it as it was.
    fragment = read;
    return true;
}
