/*
 * Builds and recognizes the on-disk paths of projects: the project folder and file for a folder
 * and name, the project file inside a folder, and whether a folder is a job's working folder,
 * along with its solver code. Recognition works on name shape and on extensions compared after
 * lower-casing, using std::filesystem path parts. The directory scans use std::error_code, so an
 * unreadable folder gives an empty result instead of an exception. Workflow setting files are
 * ordered by the integer index parsed from their stem, and the safety checks screen names and
 * relative paths before they are placed under a project folder.
 */
#include "jobs/ProjPaths.h"
#include "jobs/RemoteSolver.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    // Goes through unsigned char so that bytes above 127 never reach tolower as negative values;
    // in the default C locale only ASCII letters change.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "a/b/" names the folder b, as "a/b" does.
fs::path WithoutTrailingSeparator(const std::string& path)
{
    fs::path p(path);
    // fs::path of "a/b/" has an empty filename, so its parent "a/b" is used instead; "a/b" already
    // has the filename "b" and is kept as it is.
    return p.has_filename() ? p : p.parent_path();
}

// Adds the dot only when it is missing: "zvpj" becomes ".zvpj" and ".zvpj" stays; an empty
// extension stays empty.
std::string DottedExt(const std::string& ext) { return ext.empty() || ext.front() == '.' ? ext : "." + ext; }

// Positions of the underscores that directly follow a digit.
std::vector<size_t> UnderscoresAfterDigits(const std::string& name)
{
    std::vector<size_t> positions;
    // Starts at 1 so that name[i - 1] exists; an underscore at position 0 is never reported.
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] == '_' && std::isdigit(static_cast<unsigned char>(name[i - 1]))) positions.push_back(i);
    return positions;
}

} // namespace

std::string LastPathComponent(const std::string& path) { return WithoutTrailingSeparator(path).filename().string(); }

// extension() keeps the dot, so ".ZVPJ" lower-cases to match kProjFileExt; a bare ".zvpj" counts
// as a dot-file with no extension and does not match.
bool IsProjFile(const std::string& path) { return Lower(fs::path(path).extension().string()) == kProjFileExt; }

// "<digits>_<anything>_<anything>" somewhere in the name.
bool IsProjWorkDir(const std::string& path)
{
    const fs::path dir = WithoutTrailingSeparator(path);
    const std::string name = dir.filename().string();
    const std::vector<size_t> after = UnderscoresAfterDigits(name);
    // Only the first digit-underscore is tested, and another underscore must follow it:
    // "work12_QENEB_OTHERS" has one at 6 and another at 12. The parent folder's extension is
    // compared case-insensitively.
    return !after.empty() && name.find('_', after.front() + 1) != std::string::npos &&
           Lower(dir.parent_path().extension().string()) == kProjDirExt;
}

// The code is two or more capitals between the underscore after the number
// and the next one, so an option with underscores of its own ("OPT_FREQ") is
// not taken for it.
std::string WorkDirToSolver(const std::string& path)
{
    const std::string name = LastPathComponent(path);
    // Tries each digit-underscore in turn; for "work12_QENEB_OTHERS" the scan from 7 stops at the
    // underscore at 12, which yields the five-letter code "QENEB".
    for (const size_t start : UnderscoresAfterDigits(name)) {
        size_t end = start + 1;
        while (end < name.size() && std::isupper(static_cast<unsigned char>(name[end]))) ++end;
        // Needs at least two capitals with an underscore right after them; a run that ends at the
        // end of the name or at any other character is skipped, and the next position is tried.
        if (end - start - 1 >= 2 && end < name.size() && name[end] == '_')
            return SolverNameOfFolderCode(name.substr(start + 1, end - start - 1));
    }
    return {};
}

std::string WorkDirToProjFile(const std::string& sWorkDir)
{
    // The project file is searched for in the working folder's parent after any trailing separator
    // is dropped; a name that fails IsProjWorkDir skips the directory scan entirely.
    const std::string file = IsProjWorkDir(sWorkDir) ? GetProjFileIn(WithoutTrailingSeparator(sWorkDir).parent_path().string())
                                                     : std::string();
    // A folder that is not a working folder and a project folder holding no project file end in
    // the same message.
    if (file.empty()) ShowMessage("ERROR: " + sWorkDir + " is not a working folder for a project", EMsgType::Error);
    return file;
}

std::string ProjFileToProjDir(const std::string& sFileProj) { return fs::path(sFileProj).parent_path().string(); }

std::string ProjDirOf(const std::string& sDir, const std::string& sName)
{
    // Appends the extension instead of using replace_extension, so a name with dots keeps them:
    // "a.b" gives "a.b.zvpjdata".
    return (fs::path(sDir) / (sName + kProjDirExt)).string();
}

std::string ProjFileOf(const std::string& sDir, const std::string& sName)
{
    // Built on ProjDirOf, so the file sits inside the folder of the same name.
    return (fs::path(ProjDirOf(sDir, sName)) / (sName + kProjFileExt)).string();
}

std::string GetProjFileIn(const std::string& sDir)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sDir, ec))
        if (entry.is_regular_file(ec) && IsProjFile(entry.path().string())) files.push_back(entry.path().string());
    // With several project files, the lexicographically smallest full path wins, so the choice
    // does not depend on directory order.
    return files.empty() ? std::string() : *std::min_element(files.begin(), files.end());
}

bool CheckProjFileExists(const std::string& sFileProj)
{
    std::error_code ec;
    // An empty path is refused before the disk is touched, and the error_code overload returns
    // false instead of throwing.
    return !sFileProj.empty() && fs::is_regular_file(sFileProj, ec);
}

bool IsSafePathComponent(const std::string& name)
{
    // Both separators are refused on every platform, so "a/b" and "a\b" both fail.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool IsSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Iterates over path elements, so ".." is refused only as a whole component: "a/..b" passes
    // while "a/../b" fails.
    for (const fs::path& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

int WorkflowSettingFileIndex(const std::string& path)
{
    std::string stem = fs::path(path).stem().string();
    // Cuts everything from the first "-" and then removes the first "work": "work12-extra.txt"
    // leaves "12".
    stem = stem.substr(0, stem.find('-'));
    if (const size_t work = stem.find("work"); work != std::string::npos) stem.erase(work, 4);
    const std::optional<long long> index = ParseInt(stem);
    // Text that does not parse, a negative value and anything above the int32 range all become -1,
    // so such files sort first.
    return index && *index >= 0 && *index <= std::numeric_limits<int32_t>::max() ? static_cast<int>(*index) : -1;
}

std::vector<std::string> GetListWorkflowSettingFile(const std::string& sDir, const std::string& ext)
{
    const std::string wanted = DottedExt(ext);
    std::vector<std::pair<int, std::string>> files;
    std::error_code ec;
    // Unlike IsProjFile, this extension match is case-sensitive.
    for (const fs::directory_entry& entry : fs::directory_iterator(sDir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == wanted)
            files.emplace_back(WorkflowSettingFileIndex(entry.path().string()), entry.path().string());
    // Pairs sort by index first and by full path for equal indexes, so work2 comes before work10,
    // the reverse of plain name order.
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    for (auto& file : files) paths.push_back(std::move(file.second));
    return paths;
}
