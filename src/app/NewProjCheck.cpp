/*
 * Proposes a free project name and runs the Save checks of the new-project dialog, stopping at the
 * first check that fails. ConfirmNewProj checks the name, then requires the location to be a
 * directory. It builds the project file path with any project extension removed, and may delete an
 * existing project's folder after a Yes. It then asks about blanks, unusual characters and a
 * leading hyphen. An empty result keeps the dialog open.
 */
#include "app/NewProjCheck.h"
#include "jobs/Env.h"
#include "jobs/ProjOpen.h"
#include "jobs/ProjPaths.h"
#include "model/Message.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProposedName = "project";
// The most numbered suffixes ProposeProjName tries.
constexpr int kMaxProposals = 10000;

// Warning ids of TEnv: a blank, a character other programs choke on, a leading hyphen.
constexpr int kWarnBlank = 1;
constexpr int kWarnCharacter = 3;
constexpr int kWarnHyphen = 4;

// The error_code overloads make an unreadable path count as absent instead of throwing.
bool Exists(const std::string& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

bool IsDirectory(const std::string& p)
{
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// The extension is compared case-insensitively: "Beam.ZVPJ" becomes "Beam", while "beam.txt" stays
// whole.
std::string WithoutProjExtension(const std::string& name)
{
    const fs::path p(name);
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".zvpj" ? p.stem().string() : name;
}

// The user is asked before the old project's folder goes; false keeps the dialog open.
bool ReplaceExisting(const std::string& projFile)
{
    // No existing project means nothing to ask.
    if (!Exists(projFile)) return true;
    const std::string question =
        "\"" + fs::path(projFile).filename().string() + "\" already exists. Do you want to overwrite ?";
    if (TMessage::Show(question, EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes) {
        ShowMessage("Canceled.");
        return false;
    }
    std::error_code ec;
    // Removes the project file's whole parent folder, not only the file; if that fails, an error
    // is shown and the dialog stays open.
    fs::remove_all(fs::path(projFile).parent_path(), ec);
    if (!ec) return true;
    ShowMessage("Failed to delete the folder.", EMsgType::Error);
    return false;
}

bool AcceptPathWarnings(const std::string& projFile)
{
    // Any character other than letters, digits, underscore, hyphen, slashes, blank, dot or colon
    // counts as odd. A false answer for any of the three warnings stops Save.
    static const std::regex odd(R"([^a-zA-Z0-9_\-\\/ .:])");
    if (projFile.find(' ') != std::string::npos && !TEnv::AskContinueIfFlagFalse(kWarnBlank)) return false;
    if (std::regex_search(projFile, odd) && !TEnv::AskContinueIfFlagFalse(kWarnCharacter)) return false;
    // Only the file name's first character is checked, so a hyphen at the start of a folder name
    // passes.
    return fs::path(projFile).filename().string().front() != '-' || TEnv::AskContinueIfFlagFalse(kWarnHyphen);
}

} // namespace

// With "project" and "project_1" taken, the loop tries "project_2" and returns it. Once n passes
// 10000, "project" is returned even though it is taken.
std::string ProposeProjName(const std::string& location)
{
    std::string name = kProposedName;
    for (int n = 1; Exists(ProjDirOf(location, name)); ++n) {
        if (n > kMaxProposals) return kProposedName;
        name = std::string(kProposedName) + "_" + std::to_string(n);
    }
    return name;
}

std::string ConfirmNewProj(const std::string& location, const std::string& typedName)
{
    if (!CheckNewProjName(typedName)) return {};
    if (!IsDirectory(location)) {
        ShowMessage("Invalid directory", EMsgType::Warning);
        return {};
    }
    // The overwrite question and folder removal come before the path warnings.
    const std::string projFile = ProjFileOf(location, WithoutProjExtension(typedName));
    if (!ReplaceExisting(projFile) || !AcceptPathWarnings(projFile)) return {};
    return projFile;
}
